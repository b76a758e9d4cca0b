// The session-bus tray on the headless backend against a private bus: where icons go as the
// watcher's hosts come and go, what a host's calls to an item give its owner, and the menu as
// the owner changes it.

#include <gtest/gtest.h>
#include <poll.h>

#include <string>
#include <vector>

#include "platform/dbus/DbusMenu.h"
#include "platform/dbus/SessionTray.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TrayIcon.h"
#include "tests/platform/dbus/BusTestSupport.h"
#include "tests/platform/ui/UiFixture.h"

namespace {

// Counted from WM_USER, so it cannot be taken for a system message such as WM_COMMAND.
constexpr UINT kCallback = WM_USER + 12;
constexpr UINT kIconId = 7;
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

struct Got {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Got&) const = default;
};
// GoogleTest finds this by its name and prints the three values when a comparison fails.
void PrintTo(const Got& g, std::ostream* os) { *os << "{" << g.message << ", " << g.wParam << ", " << g.lParam << "}"; }

class OwnerWnd : public CWnd {
public:
  // Keeps only the icon's callback and menu commands, so that whole lists can be compared without
  // other window messages in between. Everything still goes on to CWnd.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kCallback || msg == WM_COMMAND) got.push_back({msg, wParam, lParam});
    return CWnd::WindowProc(msg, wParam, lParam);
  }
  std::vector<Got> got;
};

TEST(DbusMenuLabel, OurAccessKeyMarksBecomeTheMenusOwn) {
  struct Case {
    const char* text;
    const char* label;
  };
  // A single & before a character becomes _, and && becomes a plain &. An underscore in the text
  // is doubled because a single one would mark an access key in the menu. A & with nothing after
  // it stays as it is.
  for (const Case& c : {Case{"Open", "Open"}, Case{"&Open", "_Open"}, Case{"Save && E&xit", "Save & E_xit"},
                        Case{"snake_case", "snake__case"}, Case{"trailing&", "trailing&"}, Case{"打开(&O)", "打开(_O)"}}) {
    EXPECT_EQ(dbus::DbusMenu::Label(c.text), c.label) << c.text;
  }
}

class SessionTrayTest : public UiTest {
protected:
  // The order counts: the watcher has its name before the tray is made, and the window and menu
  // exist before the icon that refers to them is added. Each test starts with the item registered
  // and its bus name in item_.
  void SetUp() override {
    if (!bus_.Running()) GTEST_SKIP() << bus_.Why();
    ASSERT_TRUE(watcher_.Start());
    tray_ = &backend_->UseSessionBusTray();
    CreateTop(owner_, {0, 0, 10, 10}, WS_POPUP);
    ASSERT_TRUE(menu_.CreatePopupMenu());
    menu_.AppendMenu(MF_STRING, 601, "&Open");
    // Besides a plain entry the menu has a greyed one, a separator and a default one, so each kind
    // of node shows up in the layout.
    menu_.AppendMenu(MF_STRING | MF_GRAYED, 602, "Greyed");
    menu_.AppendMenu(MF_SEPARATOR);
    menu_.AppendMenu(MF_STRING, 603, "Exit");
    menu_.SetDefaultItem(603);
    nid_.hWnd = owner_.m_hWnd;
    nid_.uID = kIconId;
    nid_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_MENU;
    nid_.uCallbackMessage = kCallback;
    nid_.hIcon = gdi::Surface::Create(4, 4);
    std::snprintf(nid_.szTip, sizeof nid_.szTip, "tip");
    nid_.hMenu = menu_;
    ASSERT_TRUE(::Shell_NotifyIcon(NIM_ADD, &nid_));
    // Registration goes over the bus, so it is done only after some pumping, not when
    // Shell_NotifyIcon returns.
    ASSERT_TRUE(watcher_.WaitUntil([&] { return !watcher_.registered.empty(); }));
    item_ = tray_->ItemName(owner_.m_hWnd, kIconId);
  }
  void TearDown() override {
    // The window is null when SetUp skipped the test before making it.
    if (owner_.m_hWnd) (void)::Shell_NotifyIcon(NIM_DELETE, &nid_);  // the test may have taken it away
  }

  bustest::BusPeer::Reply Call(const char* path, const char* interface, const char* member,
                               const std::function<int(sd_bus_message*)>& append) {
    // Plays the host: calls the item and waits while the tray's loop runs. The Pump after it gives
    // messages still queued for the owner a chance to arrive before the test looks at them.
    bustest::BusPeer::Reply r = host_.Call(item_, path, interface, member, append);
    Pump();
    return r;
  }
  // The items' properties from GetLayout(0, depth, names), one line per node after the root's.
  std::vector<std::string> Layout(int depth, std::vector<std::string> names) {
    bustest::BusPeer::Reply r = Call("/MenuBar", kMenuInterface, "GetLayout", [&](sd_bus_message* m) {
      // The parent is 0, the root. A depth of 0 asks for that node alone and -1 for everything
      // below it.
      int rc = sd_bus_message_append(m, "ii", 0, depth);
      if (rc >= 0) rc = sd_bus_message_open_container(m, 'a', "s");
      for (const auto& n : names) {
        if (rc >= 0) rc = sd_bus_message_append(m, "s", n.c_str());
      }
      return rc < 0 ? rc : sd_bus_message_close_container(m);
    });
    // A failure comes back as a line in brackets, so the caller's comparison fails and shows the
    // reason.
    if (!r.message) return {"(" + r.error + ")"};
    std::uint32_t revision = 0;
    bustest::MenuNode root;
    if (sd_bus_message_read(r.message.get(), "u", &revision) < 0 || bustest::ReadMenuNode(r.message.get(), &root) < 0)
      return {"(not a layout)"};
    // Kept from the latest layout read, so a test can compare it with an earlier one.
    revision_ = revision;
    // The root's line, then each child's: "id: name=value ...", in the order the names were asked.
    std::vector<const bustest::MenuNode*> nodes{&root};
    // Only direct children are listed, and the pointers stay good because `root` is not changed
    // any more.
    for (const bustest::MenuNode& child : root.children) nodes.push_back(&child);
    std::vector<std::string> out;
    for (const bustest::MenuNode* n : nodes) {
      std::string line = std::to_string(n->id) + ":";
      // An empty list puts no limit on the properties sent; of those, only children-display is
      // then printed.
      for (const std::string& name : names.empty() ? std::vector<std::string>{"children-display"} : names) {
        // A property the node does not have is left out of its line, so a separator asked for its
        // label gives just "3:".
        if (auto it = n->props.find(name); it != n->props.end()) line += " " + name + "=" + it->second;
      }
      out.push_back(line);
    }
    return out;
  }
  bustest::BusPeer::Reply Clicked(int id) {
    return Call("/MenuBar", kMenuInterface, "Event", [id](sd_bus_message* m) {
      // The variant in "isvu" takes two arguments, its type "s" and then its value; 0u is the
      // timestamp.
      return sd_bus_message_append(m, "isvu", id, "clicked", "s", "", 0u);
    });
  }

  // Declared before the two peers because members are made in this order: they look up the bus
  // address as they connect. It also outlives them.
  bustest::PrivateSessionBus bus_;
  bustest::WatcherStandIn watcher_{[this] { Pump(); }};
  bustest::BusPeer host_{[this] { Pump(); }};
  dbus::SessionTray* tray_ = nullptr;
  OwnerWnd owner_;
  CMenu menu_;
  NOTIFYICONDATA nid_;
  std::string item_;
  std::uint32_t revision_ = 0;
};

TEST_F(SessionTrayTest, AHostsCallsReachTheOwnerAsTheXTraysClicksDo) {
  struct Step {
    const char* member;
    int waitMs;  // before the call
    std::vector<LPARAM> got;
  };
  // The steps build on one another. The third is a double click because the second was a plain
  // click 500 ms before it, which still counts, while 501 ms does not. The fourth comes at once
  // but after a double click, so it is a first click again.
  const Step steps[] = {
      {"Activate", 0, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"Activate", 501, {WM_LBUTTONDOWN, WM_LBUTTONUP}},  // past the double-click time: a click again
      {"Activate", 500, {WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {"Activate", 0, {WM_LBUTTONDOWN, WM_LBUTTONUP}},  // after a double click it starts over
      {"SecondaryActivate", 0, {WM_MBUTTONDOWN, WM_MBUTTONUP}},
      {"ContextMenu", 0, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
  };
  for (const Step& s : steps) {
    owner_.got.clear();
    // Moves the fixture's clock on by the gap wanted since the step before.
    clock_.Advance(std::chrono::milliseconds(s.waitMs));
    ASSERT_EQ(Call("/StatusNotifierItem", "org.kde.StatusNotifierItem", s.member,
                   [](sd_bus_message* m) { return sd_bus_message_append(m, "ii", 1, 2); })
                  .error,
              "")
        << s.member;
    // The owner gets the icon's id and the mouse message; the position 1, 2 that the host sent is
    // no part of it.
    std::vector<Got> expected;
    for (LPARAM mouse : s.got) expected.push_back({kCallback, kIconId, mouse});
    EXPECT_EQ(owner_.got, expected) << s.member << " after " << s.waitMs << " ms";
  }
}

TEST_F(SessionTrayTest, TheMenuIsTheOwnersAndFollowsItsChanges) {
  // With depth 0 the root comes without its children and only says that it has a submenu.
  EXPECT_EQ(Layout(0, {}), (std::vector<std::string>{"0: children-display=submenu"}));
  // Ids count the entries from 1, the separator included, so Exit is 4. x-default shows only on
  // the entry set as default.
  EXPECT_EQ(Layout(-1, {"label", "enabled", "x-default"}),
            (std::vector<std::string>{"0:", "1: label=_Open enabled=true", "2: label=Greyed enabled=false", "3:",
                                      "4: label=Exit enabled=true x-default=true"}));
  const std::uint32_t first = revision_;

  // A greyed item and a separator do nothing; an enabled one is the owner's command.
  for (int id : {2, 3}) EXPECT_EQ(Clicked(id).error, "") << id;
  EXPECT_TRUE(owner_.got.empty());
  // Id 4 is the host's number for Exit; the owner gets its own command, 603.
  EXPECT_EQ(Clicked(4).error, "");
  EXPECT_EQ(owner_.got, (std::vector<Got>{{WM_COMMAND, 603, 0}}));

  // What the owner changes, hosts hear of and read again.
  std::vector<std::string> heard;
  sd_bus_slot* slot = nullptr;
  // Watches every signal from the item, as the null arguments leave path, interface and member
  // open. The match has to be in place before the changes below, or their signals could be missed.
  ASSERT_GE(sd_bus_match_signal(
                host_.Bus(), &slot, item_.c_str(), nullptr, nullptr, nullptr,
                [](sd_bus_message* m, void* userdata, sd_bus_error*) {
                  static_cast<std::vector<std::string>*>(userdata)->push_back(sd_bus_message_get_member(m));
                  return 0;
                },
                &heard),
            0);
  // Declared after `heard`, so the match is gone before the vector it writes to.
  dbus::SlotPtr watch(slot);
  // The entries stay the same and only a state changes, so ItemsPropertiesUpdated is expected and
  // not LayoutUpdated. The other two signals go with the new tip.
  menu_.EnableMenuItem(602, MF_ENABLED);
  std::snprintf(nid_.szTip, sizeof nid_.szTip, "new tip");
  ASSERT_TRUE(::Shell_NotifyIcon(NIM_MODIFY, &nid_));
  ASSERT_TRUE(host_.WaitUntil([&] { return heard.size() >= 3; }));
  EXPECT_EQ(heard, (std::vector<std::string>{"ItemsPropertiesUpdated", "NewTitle", "NewToolTip"}));
  EXPECT_EQ(Layout(-1, {"enabled"})[2], "2: enabled=true");

  heard.clear();
  menu_.DeleteMenu(602, MF_BYCOMMAND);
  // Only the menu is marked as given, so LayoutUpdated has to be the one signal heard.
  nid_.uFlags = NIF_MENU;
  ASSERT_TRUE(::Shell_NotifyIcon(NIM_MODIFY, &nid_));
  ASSERT_TRUE(host_.WaitUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, (std::vector<std::string>{"LayoutUpdated"}));
  // With Greyed gone the ids close up: the separator goes from 3 to 2 and Exit from 4 to 3. This
  // call also refreshes revision_ for the check after it.
  EXPECT_EQ(Layout(-1, {"label"}), (std::vector<std::string>{"0:", "1: label=_Open", "2:", "3: label=Exit"}));
  EXPECT_GT(revision_, first);
  // The tip the icon had stays: only the menu was given.
  EXPECT_EQ(tray_->Find(owner_.m_hWnd, kIconId)->tip, "new tip");
}

TEST_F(SessionTrayTest, AWatcherThatTakesTheNameOverGetsTheItemToo) {
  bustest::WatcherStandIn next([this] { Pump(); });
  // Can succeed because the first watcher allowed its name to be taken when it started.
  ASSERT_TRUE(next.Start(true));
  ASSERT_TRUE(next.WaitUntil([&] { return !next.registered.empty(); }));
  // The item registers again under the name it already had, and the icon does not drop back to the
  // X tray.
  EXPECT_EQ(next.registered[0].service, item_);
  EXPECT_TRUE(backend_->TrayHost().Icons().empty());
  EXPECT_TRUE(next.WaitUntil([&] { return tray_->Shown(owner_.m_hWnd, kIconId); }));
}

// Where the icon goes as a watcher and its hosts come and go: the bus only while a watcher
// says a host is registered, or cannot say.
class SessionTrayHostTest : public UiTest {
protected:
  enum Where { kXTray, kBus };
  enum Event { kTrayMade, kWatcherComes, kHostRegisters, kHostLeaves };
  struct Step {
    Event event;
    Where where;
  };
  struct Case {
    const char* name;
    bustest::WatcherStandIn::Kind kind;
    int hosts;
    std::vector<Step> steps;  // the first makes the tray and puts the icon up
  };

  // Makes only the window and the icon's data. Run() makes the watcher and the tray, since their
  // order is part of what is tested.
  void SetUp() override {
    if (!bus_.Running()) GTEST_SKIP() << bus_.Why();
    CreateTop(owner_, {0, 0, 10, 10}, WS_POPUP);
    nid_.hWnd = owner_.m_hWnd;
    nid_.uID = kIconId;
    nid_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid_.uCallbackMessage = kCallback;
    nid_.hIcon = gdi::Surface::Create(4, 4);
    std::snprintf(nid_.szTip, sizeof nid_.szTip, "tip");
  }

  // Runs the tray and the watcher until neither has heard anything for a while: every question
  // the tray asked is answered and every answer heard.
  void Settle(bustest::WatcherStandIn& watcher) {
    constexpr int kQuietMs = 200;
    constexpr int kMaxRounds = 100;
    for (int round = 0; round < kMaxRounds; ++round) {
      watcher.Process();
      Pump();
      // Waits for input on either connection. When 200 ms pass with none, poll gives 0 and both
      // are quiet; otherwise another round handles what came. The limit on rounds ends an exchange
      // that would never stop.
      std::vector<pollfd> fds{{tray_->Fd(), POLLIN, 0}};
      if (watcher.Connected()) fds.push_back({sd_bus_get_fd(watcher.Bus()), POLLIN, 0});
      if (::poll(fds.data(), fds.size(), kQuietMs) == 0) return;
    }
    ADD_FAILURE() << "the tray and the watcher never went quiet";
  }

  // Names a place only when all the signs agree. An icon in both trays, in neither or not yet
  // shown gives a text with the details, which matches no expected place.
  std::string Place() {
    const bool inXTray = backend_->TrayHost().Icons().size() == 1;
    const bool item = !tray_->ItemName(owner_.m_hWnd, kIconId).empty();
    if (inXTray && !item && !tray_->OnBus()) return "X tray";
    if (!inXTray && item && tray_->OnBus() && tray_->Shown(owner_.m_hWnd, kIconId)) return "bus";
    return "between (X tray " + std::to_string(inXTray) + ", item " + std::to_string(item) + ", on bus " +
           std::to_string(tray_->OnBus()) + ")";
  }

  void Run(const Case& c) {
    SCOPED_TRACE(c.name);
    bustest::WatcherStandIn watcher([this] { Pump(); }, c.kind);
    watcher.hosts = c.hosts;
    // A case that begins with kTrayMade has its watcher on the bus before the tray exists.
    // Otherwise the tray starts without one, and the kWatcherComes step brings it.
    if (c.steps.front().event == kTrayMade) {
      ASSERT_TRUE(watcher.Start());
    }
    tray_ = &backend_->UseSessionBusTray();
    ASSERT_TRUE(::Shell_NotifyIcon(NIM_ADD, &nid_));
    std::optional<Where> before;
    for (const Step& step : c.steps) {
      const std::size_t registrations = watcher.registered.size();
      switch (step.event) {
        case kTrayMade: break;
        case kWatcherComes: ASSERT_TRUE(watcher.Start()); break;
        case kHostRegisters: watcher.HostRegistered(); break;
        case kHostLeaves: watcher.HostUnregistered(); break;
      }
      Settle(watcher);
      // The pointer difference gives the step's index in the case for the failure text.
      EXPECT_EQ(Place(), step.where == kBus ? "bus" : "X tray") << "step " << (&step - c.steps.data());
      if (before == kXTray && step.where == kXTray) {
        EXPECT_EQ(watcher.registered.size(), registrations) << "the icon went to the bus and back";
      }
      before = step.where;
    }
    ASSERT_TRUE(::Shell_NotifyIcon(NIM_DELETE, &nid_));
    // The next case's watcher takes a name this one no longer holds.
    watcher.Leave();
    // The bus frees the name only once it notices the closed connection, so the wait asks it
    // through a third connection. Without it the next Start() could find the name still taken.
    ASSERT_TRUE(probe_.WaitUntil([&] { return probe_.Owner(dbus::StatusNotifierItem::kWatcherName).empty(); }));
  }

  bustest::PrivateSessionBus bus_;
  bustest::BusPeer probe_{[this] { Pump(); }};
  dbus::SessionTray* tray_ = nullptr;
  OwnerWnd owner_;
  NOTIFYICONDATA nid_{};
};

TEST_F(SessionTrayHostTest, IconsAreItemsOnlyWhileTheWatcherHasAHost) {
  using W = bustest::WatcherStandIn;
  // With two hosts the count goes 2, 1, 0, 1, and only 0 sends the icon to the X tray. Without the
  // property the tray cannot learn the count, so the icon stays on the bus even after a host has
  // left.
  const Case cases[] = {
      {"a watcher with no host", W::kWithHostProperty, 0,
       {{kTrayMade, kXTray}, {kHostRegisters, kBus}, {kHostLeaves, kXTray}}},
      {"two hosts, one leaves", W::kWithHostProperty, 2,
       {{kTrayMade, kBus}, {kHostLeaves, kBus}, {kHostLeaves, kXTray}, {kHostRegisters, kBus}}},
      {"a watcher without the property counts as having a host", W::kWithoutHostProperty, 0,
       {{kTrayMade, kBus}, {kHostLeaves, kBus}}},
      {"a watcher with no host comes to an icon in the X tray", W::kWithHostProperty, 0,
       {{kWatcherComes, kXTray}, {kHostRegisters, kBus}}},
  };
  for (const Case& c : cases) {
    Run(c);
    // A failed ASSERT in Run() leaves only Run(), so the loop has to stop here by itself.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
