// The monitor's icon as a StatusNotifierItem: a private session bus, a watcher stand-in, and a
// host's calls played by the test. The icon, its tip and its menu are those of the X tray; the
// item's activation and menu do what the X icon's clicks and menu do; the icon moves to the
// display's tray when the watcher goes and back when one comes.

#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "brennic/common/MonitorMessages.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowQuery.h"
#include "tests/brennic/monitor/MonitorFixture.h"
#include "tests/platform/dbus/BusTestSupport.h"

namespace brennic_test {
namespace {

using namespace brennic;
using bustest::BusPeer;

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

class SessionBusTrayTest : public MonitorTest {
protected:
  void SetUp() override {
    if (!bus.Running()) GTEST_SKIP() << bus.Why();
    ASSERT_TRUE(watcher.Start());
    tray = &backend->UseSessionBusTray();
    ASSERT_TRUE(tray->OnBus());
  }
  // The monitor ends while the bus is still there: its item leaves as it would in a session.
  void TearDown() override { Stop(); }

  // Starts the monitor and waits for its item to be registered; the item's bus name.
  std::string StartRegistered() {
    Start();
    EXPECT_TRUE(watcher.WaitUntil([&] { return !watcher.registered.empty(); })) << "no item registered";
    return tray->ItemName(monitor->m_hWnd, kTrayIconId);
  }
  BusPeer::Reply CallItem(const std::string& item, const char* member, const char* path = "/StatusNotifierItem",
                          const char* interface = kItemInterface,
                          const std::function<int(sd_bus_message*)>& append = [](sd_bus_message* m) {
                            return sd_bus_message_append(m, "ii", 10, 20);
                          }) {
    BusPeer::Reply r = host.Call(item, path, interface, member, append);
    Pump();  // what the call posted to the monitor's window
    return r;
  }
  BusPeer::Reply MenuEvent(const std::string& item, int id) {
    return CallItem(item, "Event", "/MenuBar", kMenuInterface, [id](sd_bus_message* m) {
      return sd_bus_message_append(m, "isvu", id, "clicked", "s", "", 0u);
    });
  }
  // Calls `member` of the item `times` times without waiting for the answers; Answered() counts
  // them as they come.
  void CallMany(const std::string& item, const char* member, const char* path, const char* interface, int times,
                const std::function<int(sd_bus_message*)>& append) {
    for (int i = 0; i < times; ++i) {
      sd_bus_message* raw = nullptr;
      ASSERT_GE(sd_bus_message_new_method_call(host.Bus(), &raw, item.c_str(), path, interface, member), 0);
      dbus::MessagePtr call(raw);
      ASSERT_GE(append(call.get()), 0);
      ASSERT_GE(sd_bus_call_async(
                    host.Bus(), nullptr, call.get(),
                    [](sd_bus_message*, void* answered, sd_bus_error*) {
                      ++*static_cast<int*>(answered);
                      return 0;
                    },
                    &answered_, 0),
                0);
    }
    ASSERT_GE(sd_bus_flush(host.Bus()), 0);
  }
  bool AllAnswered(int calls) {
    return PumpUntil([&] {
      host.Process();
      return answered_ >= calls;
    }, 10000);
  }
  // The well-known names `owner` holds.
  std::vector<std::string> NamesOf(const std::string& owner) {
    BusPeer::Reply r = host.Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames");
    std::vector<std::string> names;
    const char* name = nullptr;
    if (!r.message || sd_bus_message_enter_container(r.message.get(), 'a', "s") < 0) return names;
    while (sd_bus_message_read(r.message.get(), "s", &name) > 0) {
      if (name[0] != ':' && host.Owner(name) == owner) names.emplace_back(name);
    }
    return names;
  }

  std::string StringProperty(const std::string& item, const char* property) {
    BusPeer::Reply r = host.GetProperty(item, "/StatusNotifierItem", kItemInterface, property, "s");
    const char* s = nullptr;
    return r.message && sd_bus_message_read(r.message.get(), "s", &s) >= 0 ? s : "(" + r.error + ")";
  }

  bustest::PrivateSessionBus bus;
  bustest::WatcherStandIn watcher{[this] { Pump(); }};
  BusPeer host{[this] { Pump(); }};
  dbus::SessionTray* tray = nullptr;
  int answered_ = 0;
};

TEST_F(SessionBusTrayTest, TheIconIsARegisteredItemWithTheTipIconAndMenuOfTheTray) {
  // Two pixels: red at half coverage (premultiplied), opaque green.
  auto icon = gdi::Surface::Create(2, 1);
  icon->Row(0)[0] = 0x80800000;
  icon->Row(0)[1] = 0xFF00FF00;
  setup.trayIcon = {.icon = icon};
  const std::string item = StartRegistered();

  // Registered as the item's own connection, which also holds the item's well-known name.
  ASSERT_EQ(watcher.registered.size(), 1u);
  EXPECT_EQ(watcher.registered[0].service, item);
  EXPECT_EQ(watcher.registered[0].sender, item);
  EXPECT_THAT(NamesOf(item), ::testing::Contains(::testing::StartsWith("org.kde.StatusNotifierItem-" +
                                                                        std::to_string(::getpid()) + "-")));
  EXPECT_TRUE(backend->TrayHost().Icons().empty()) << "the icon is in the display's tray as well";
  EXPECT_TRUE(ui::TrayIconShown(monitor->m_hWnd, kTrayIconId));

  EXPECT_EQ(StringProperty(item, "Title"), "text 1004");
  EXPECT_EQ(StringProperty(item, "Status"), "Active");
  EXPECT_EQ(StringProperty(item, "Category"), "Hardware");
  BusPeer::Reply tip = host.GetProperty(item, "/StatusNotifierItem", kItemInterface, "ToolTip", "(sa(iiay)ss)");
  ASSERT_TRUE(tip.message) << tip.error;
  const char *tipIcon = nullptr, *tipTitle = nullptr, *tipText = nullptr;
  ASSERT_GE(sd_bus_message_enter_container(tip.message.get(), 'r', "sa(iiay)ss"), 0);
  ASSERT_GE(sd_bus_message_read(tip.message.get(), "s", &tipIcon), 0);
  ASSERT_GE(sd_bus_message_skip(tip.message.get(), "a(iiay)"), 0);
  ASSERT_GE(sd_bus_message_read(tip.message.get(), "ss", &tipTitle, &tipText), 0);
  EXPECT_STREQ(tipTitle, "text 1004");

  BusPeer::Reply pixmaps = host.GetProperty(item, "/StatusNotifierItem", kItemInterface, "IconPixmap", "a(iiay)");
  ASSERT_TRUE(pixmaps.message) << pixmaps.error;
  int w = 0, h = 0;
  const void* bytes = nullptr;
  size_t size = 0;
  ASSERT_GT(sd_bus_message_enter_container(pixmaps.message.get(), 'a', "(iiay)"), 0);
  ASSERT_GT(sd_bus_message_enter_container(pixmaps.message.get(), 'r', "iiay"), 0);
  ASSERT_GE(sd_bus_message_read(pixmaps.message.get(), "ii", &w, &h), 0);
  ASSERT_GE(sd_bus_message_read_array(pixmaps.message.get(), 'y', &bytes, &size), 0);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  // ARGB, straight alpha, network byte order.
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  EXPECT_EQ(std::vector<std::uint8_t>(b, b + size), (std::vector<std::uint8_t>{0x80, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0}));

  BusPeer::Reply menuPath = host.GetProperty(item, "/StatusNotifierItem", kItemInterface, "Menu", "o");
  const char* path = nullptr;
  ASSERT_TRUE(menuPath.message) << menuPath.error;
  ASSERT_GE(sd_bus_message_read(menuPath.message.get(), "o", &path), 0);
  BusPeer::Reply layout = host.Call(item, path, kMenuInterface, "GetLayout",
                                    [](sd_bus_message* m) { return sd_bus_message_append(m, "iias", 0, -1, 0); });
  ASSERT_TRUE(layout.message) << layout.error;
  std::uint32_t revision = 0;
  bustest::MenuNode root;
  ASSERT_GE(sd_bus_message_read(layout.message.get(), "u", &revision), 0);
  ASSERT_GE(bustest::ReadMenuNode(layout.message.get(), &root), 0);
  EXPECT_EQ(root.props["children-display"], "submenu");
  using Props = std::map<std::string, std::string>;
  std::vector<Props> items;
  for (const bustest::MenuNode& child : root.children) items.push_back(child.props);
  EXPECT_EQ(items, (std::vector<Props>{
                       {{"type", "standard"}, {"label", "text 1002"}, {"enabled", "true"}, {"x-default", "true"}},
                       {{"type", "separator"}},
                       {{"type", "standard"}, {"label", "text 1003"}, {"enabled", "true"}},
                   }));

  // Pulled, the mouse takes its icon along, from the bus as from the tray.
  monitor->SendMessage(UM_DEVICE_PRESENCE, 0, 0);
  Pump();
  EXPECT_TRUE(host.WaitUntil([&] { return host.Owner(item).empty(); }));
  EXPECT_TRUE(backend->TrayHost().Icons().empty());
}

TEST_F(SessionBusTrayTest, ActivationIsTheIconsDefaultActionAndAMenuEventItsMenuItem) {
  const std::string item = StartRegistered();
  // The host has turned the user's gesture into an activation: one raises the tool, as a
  // double click on the X tray's icon does.
  ::SetForegroundWindow(display);
  ASSERT_EQ(CallItem(item, "Activate").error, "");
  EXPECT_EQ(::GetForegroundWindow(), tool);

  // The menu's first item opens the tool, which is started when it is not running.
  backend->RemoveForeignWindow(tool);
  testing_files::WriteAll(dir / "Option", "");
  programs.opened.clear();
  ASSERT_EQ(MenuEvent(item, 1).error, "");
  EXPECT_EQ(programs.opened, (std::vector<std::filesystem::path>{dir / "Option"}));
  // The separator does nothing; an id that names no item is refused.
  EXPECT_EQ(MenuEvent(item, 2).error, "");
  EXPECT_EQ(MenuEvent(item, 9).error, "org.freedesktop.DBus.Error.InvalidArgs");
  EXPECT_EQ(programs.opened.size(), 1u);
  // The last item ends the monitor, and its item leaves the bus.
  const HWND window = monitor->m_hWnd;
  ASSERT_EQ(MenuEvent(item, 3).error, "");
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }));
  EXPECT_TRUE(host.WaitUntil([&] { return host.Owner(item).empty(); }));
}

TEST_F(SessionBusTrayTest, FloodsOfClicksOpenOneBoxOrMenuAtATime) {
  const std::string item = StartRegistered();
  backend->RemoveForeignWindow(tool);  // each open of the tool says in a box that it is missing
  constexpr int kCalls = 200;
  struct Flood {
    const char* name;
    const char* member;
    const char* path;
    const char* interface;
    std::function<int(sd_bus_message*)> append;
  };
  const Flood floods[] = {
      {"activations", "Activate", "/StatusNotifierItem", kItemInterface,
       [](sd_bus_message* m) { return sd_bus_message_append(m, "ii", 0, 0); }},
      {"clicks on the menu's first item", "Event", "/MenuBar", kMenuInterface,
       [](sd_bus_message* m) { return sd_bus_message_append(m, "isvu", 1, "clicked", "s", "", 0u); }},
  };
  for (const Flood& f : floods) {
    boxes.clear();
    answered_ = 0;
    int open = 0, most = 0;
    // A box is open, with the message loop running under it, until every call was answered.
    desktop->Dialogs().SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
      boxes.push_back(r);
      most = std::max(most, ++open);
      (void)AllAnswered(kCalls);
      --open;
      return std::optional<int>(IDOK);
    });
    CallMany(item, f.member, f.path, f.interface, kCalls, f.append);
    EXPECT_TRUE(AllAnswered(kCalls)) << f.name;
    EXPECT_EQ(most, 1) << f.name;
    EXPECT_EQ(boxes.size(), 1u) << f.name;
  }

  // The menu, asked for again and again while it is open: one Escape closes all there is.
  // The hook runs only in a menu's loop; once more after the Escape means menus were opened
  // over the menu, which only the input of the innermost reaches: the test ends there rather
  // than wait on them forever.
  answered_ = 0;
  int escapes = 0;
  backend->SetPumpAfterInput(false);
  desktop->SetIdleHook([&] {
    host.Process();
    if (answered_ < kCalls) return false;
    if (escapes > 0) {
      std::fprintf(stderr, "a menu was opened over the tray's menu\n");
      std::_Exit(1);
    }
    backend->KeyPress(VK_ESCAPE);
    ++escapes;
    return true;
  });
  CallMany(item, "ContextMenu", "/StatusNotifierItem", kItemInterface, kCalls,
           [](sd_bus_message* m) { return sd_bus_message_append(m, "ii", 0, 0); });
  EXPECT_TRUE(AllAnswered(kCalls));
  desktop->SetIdleHook(nullptr);
  backend->SetPumpAfterInput(true);
  EXPECT_EQ(escapes, 1);
  EXPECT_TRUE(::IsWindow(monitor->m_hWnd));
}

TEST_F(SessionBusTrayTest, TheIconFollowsTheWatcherToTheDisplaysTrayAndBack) {
  const std::string first = StartRegistered();
  watcher.Leave();
  ASSERT_TRUE(host.WaitUntil([&] { return backend->TrayHost().Icons().size() == 1u; }));
  EXPECT_TRUE(host.WaitUntil([&] { return host.Owner(first).empty(); }));
  const ui::TrayIconDesc& x = backend->TrayHost().Icons()[0];
  EXPECT_EQ(x.tip, "text 1004");
  EXPECT_EQ(x.callbackMessage, UM_SYSTRAY_NOTIFY);
  ASSERT_EQ(x.menu.size(), 3u);
  EXPECT_TRUE(x.menu[0].isDefault);
  // In the display's tray its clicks are the tray's: a double click raises the tool.
  ASSERT_TRUE(backend->TrayHost().Click(monitor->m_hWnd, kTrayIconId, WM_LBUTTONDBLCLK));
  EXPECT_EQ(::GetForegroundWindow(), tool);

  // A panel started again: the icon goes back to the bus under a new name.
  bustest::WatcherStandIn again([this] { Pump(); });
  ASSERT_TRUE(again.Start());
  ASSERT_TRUE(again.WaitUntil([&] { return !again.registered.empty(); }));
  EXPECT_TRUE(backend->TrayHost().Icons().empty());
  EXPECT_NE(again.registered[0].service, first);
  EXPECT_EQ(again.registered[0].service, tray->ItemName(monitor->m_hWnd, kTrayIconId));

  // The bus itself goes: the icon stays in sight in the display's tray.
  bus.Stop();
  EXPECT_TRUE(PumpUntil([&] { return backend->TrayHost().Icons().size() == 1u; }));
}

}  // namespace
}  // namespace brennic_test
