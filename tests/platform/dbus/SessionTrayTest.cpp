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

// OwnerWnd filters on this number and the tests expect it as the message of each icon event. The
// icon itself is named by the pair of owner window and kIconId, which is what ItemName(), Shown()
// and Find() take.
constexpr UINT kCallback = WM_USER + 12;
constexpr UINT kIconId = 7;
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

// One recorded window message. The defaulted comparison lets a test compare whole vectors of
// these, so a message too many, too few or out of order fails it.
struct Got {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Got&) const = default;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Got.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Got& g, std::ostream* os) { *os << "{" << g.message << ", " << g.wParam << ", " << g.lParam << "}"; }

// Records the icon's callbacks and the menu's commands in arrival order. Other messages, such as
// those of window creation, are passed on unrecorded, so that tests can compare `got` exactly.
class OwnerWnd : public CWnd {
public:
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
  // In a dbusmenu label a single underscore marks the access key, so a literal one is doubled:
  // "snake_case" gives "snake__case". "Save && E&xit" shows both uses of the ampersand: the pair
  // becomes one plain "&", and the single one before x becomes "_". An ampersand with nothing
  // after it marks no key and stays as it is.
  for (const Case& c : {Case{"Open", "Open"}, Case{"&Open", "_Open"}, Case{"Save && E&xit", "Save & E_xit"},
                        Case{"snake_case", "snake__case"}, Case{"trailing&", "trailing&"}, Case{"打开(&O)", "打开(_O)"}}) {
    EXPECT_EQ(dbus::DbusMenu::Label(c.text), c.label) << c.text;
  }
}

// Each test starts with a watcher that has one host, and with an icon already registered as an
// item with a four-entry menu. `item_` is the bus name to which the tests address their calls.
class SessionTrayTest : public UiTest {
protected:
  void SetUp() override {
    // A skip here returns before the window is made. gtest then leaves out the test body but still
    // runs TearDown(), which is why that one looks at m_hWnd first.
    if (!bus_.Running()) GTEST_SKIP() << bus_.Why();
    // The watcher is started before the tray exists, so the tray finds it on its first look and
    // the icon goes to the bus.
    ASSERT_TRUE(watcher_.Start());
    tray_ = &backend_->UseSessionBusTray();
    CreateTop(owner_, {0, 0, 10, 10}, WS_POPUP);
    ASSERT_TRUE(menu_.CreatePopupMenu());
    // On the bus these entries get the ids 1 to 4 by position, the separator included: command 601
    // is id 1, 602 is id 2, the separator is id 3 and 603 is id 4. The tests below use both
    // numberings.
    menu_.AppendMenu(MF_STRING, 601, "&Open");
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
    // The registration comes over the bus, so the loop must run before it is seen. `item_` is read
    // after this wait, when the item has a connection whose name can be asked for.
    ASSERT_TRUE(watcher_.WaitUntil([&] { return !watcher_.registered.empty(); }));
    item_ = tray_->ItemName(owner_.m_hWnd, kIconId);
  }
  void TearDown() override {
    if (owner_.m_hWnd) (void)::Shell_NotifyIcon(NIM_DELETE, &nid_);  // the test may have taken it away
  }

  // Calls the item as a host would. The extra Pump() after the answer delivers window messages
  // still queued, so that callers can look at owner_.got straight away.
  bustest::BusPeer::Reply Call(const char* path, const char* interface, const char* member,
                               const std::function<int(sd_bus_message*)>& append) {
    bustest::BusPeer::Reply r = host_.Call(item_, path, interface, member, append);
    Pump();
    return r;
  }
  // The items' properties from GetLayout(0, depth, names), one line per node after the root's.
  std::vector<std::string> Layout(int depth, std::vector<std::string> names) {
    // The array of names is built by hand because its length is known only at run time. `rc`
    // carries the first failure through: later steps are skipped, and the negative value returned
    // is that of the step that failed.
    bustest::BusPeer::Reply r = Call("/MenuBar", kMenuInterface, "GetLayout", [&](sd_bus_message* m) {
      int rc = sd_bus_message_append(m, "ii", 0, depth);
      if (rc >= 0) rc = sd_bus_message_open_container(m, 'a', "s");
      for (const auto& n : names) {
        if (rc >= 0) rc = sd_bus_message_append(m, "s", n.c_str());
      }
      return rc < 0 ? rc : sd_bus_message_close_container(m);
    });
    // A failure becomes a line of its own, so the caller's comparison fails and shows the bus
    // error in its output.
    if (!r.message) return {"(" + r.error + ")"};
    std::uint32_t revision = 0;
    bustest::MenuNode root;
    // The reply is the revision followed by the root node. Reading the "u" first leaves the
    // message where ReadMenuNode() has to start.
    if (sd_bus_message_read(r.message.get(), "u", &revision) < 0 || bustest::ReadMenuNode(r.message.get(), &root) < 0)
      return {"(not a layout)"};
    revision_ = revision;
    // The root's line, then each child's: "id: name=value ...", in the order the names were asked.
    std::vector<const bustest::MenuNode*> nodes{&root};
    // Direct children get a line, deeper ones do not. The pointers stay good because `root` is not
    // changed after this.
    for (const bustest::MenuNode& child : root.children) nodes.push_back(&child);
    std::vector<std::string> out;
    for (const bustest::MenuNode* n : nodes) {
      std::string line = std::to_string(n->id) + ":";
      // A property the node does not carry is left out of its line: asked for label and enabled, a
      // separator gives just "3:". With no names asked, the line shows children-display alone.
      for (const std::string& name : names.empty() ? std::vector<std::string>{"children-display"} : names) {
        if (auto it = n->props.find(name); it != n->props.end()) line += " " + name + "=" + it->second;
      }
      out.push_back(line);
    }
    return out;
  }
  // Sends what a host sends for a click: the item's id, the event's name, a variant with its data
  // (here a string) and an unsigned timestamp. The "s" after the event's name is the variant's
  // content type, not an argument of its own.
  bustest::BusPeer::Reply Clicked(int id) {
    return Call("/MenuBar", kMenuInterface, "Event", [id](sd_bus_message* m) {
      return sd_bus_message_append(m, "isvu", id, "clicked", "s", "", 0u);
    });
  }

  // Declared before the peers because they connect when they are constructed: the daemon has to
  // run by then, and members are destroyed in reverse, so it ends after their connections.
  bustest::PrivateSessionBus bus_;
  // The tray answers from the test's own window loop, on this same thread. Without the pump, a
  // peer waiting for the tray would block the very loop that has to produce the answer.
  bustest::WatcherStandIn watcher_{[this] { Pump(); }};
  bustest::BusPeer host_{[this] { Pump(); }};
  dbus::SessionTray* tray_ = nullptr;
  OwnerWnd owner_;
  CMenu menu_;
  // Kept for the whole test, so that NIM_MODIFY and the NIM_DELETE of TearDown() name the icon
  // that was added. Its flags stay as last set, too.
  NOTIFYICONDATA nid_;
  std::string item_;
  std::uint32_t revision_ = 0;
};

TEST_F(SessionTrayTest, AHostsCallsReachTheOwnerAsClicksAndActivationsOfTheIcon) {
  struct Step {
    const char* member;
    std::vector<LPARAM> got;
  };
  // The host has made the user's gesture an activation already: each one is the icon's, even
  // two in a row, which the X tray would have taken for a double click.
  const Step steps[] = {
      {"Activate", {WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT}},
      {"Activate", {WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT}},
      {"SecondaryActivate", {WM_MBUTTONDOWN, WM_MBUTTONUP}},
      {"ContextMenu", {WM_RBUTTONDOWN, WM_RBUTTONUP}},
  };
  for (const Step& s : steps) {
    // Cleared so that a step is compared with its own messages. Two Activate calls in a row must
    // give the same three messages twice.
    owner_.got.clear();
    // The two integers are the x and y of the gesture. They do not reach the owner: the expected
    // messages carry the icon's id in wParam and the mouse message in lParam.
    ASSERT_EQ(Call("/StatusNotifierItem", "org.kde.StatusNotifierItem", s.member,
                   [](sd_bus_message* m) { return sd_bus_message_append(m, "ii", 1, 2); })
                  .error,
              "")
        << s.member;
    std::vector<Got> expected;
    for (LPARAM mouse : s.got) expected.push_back({kCallback, kIconId, mouse});
    EXPECT_EQ(owner_.got, expected) << s.member;
  }
}

TEST_F(SessionTrayTest, TheItemIsRegisteredAsItsOwnConnectionAndAgainWhenTheWatcherDropsIt) {
  ASSERT_EQ(watcher_.registered.size(), 1u);
  // The item registers under the unique name of the connection it sends from, so the argument and
  // the sender are the same string.
  EXPECT_EQ(watcher_.registered[0].service, watcher_.registered[0].sender);
  EXPECT_EQ(item_, watcher_.registered[0].service);
  // A watcher that failed to read the item drops it; the item lives on and registers again,
  // each time it is dropped.
  for (std::size_t drops = 1; drops <= 2; ++drops) {
    watcher_.Drop(item_);
    // `registered` keeps earlier calls, so the count grows: 2 after the first drop and 3 after the
    // second.
    ASSERT_TRUE(watcher_.WaitUntil([&] { return watcher_.registered.size() == drops + 1; })) << "drop " << drops;
    EXPECT_EQ(watcher_.registered.back().service, item_);
    // The watcher sees the registration before the tray has heard the answer to it, so Shown() may
    // turn true a little later and has to be waited for.
    EXPECT_TRUE(watcher_.WaitUntil([&] { return tray_->Shown(owner_.m_hWnd, kIconId); }));
  }
  EXPECT_TRUE(backend_->TrayHost().Icons().empty());
}

TEST_F(SessionTrayTest, TheMenuRefusesCallsThatAskTooMuchAndAnswersEachItemOnce) {
  // 530,000 ids of four bytes are a little over 2 MB in one message.
  const std::vector<std::int32_t> flood(530'000, 1);
  // Id 1 comes three times and 99 names no item, so the answer expected is 1 and 4, in the order
  // first asked.
  const std::vector<std::int32_t> repeated{1, 1, 4, 1, 99};
  const std::vector<std::int32_t> many(2'000, 1);
  struct Case {
    const char* name;
    const char* member;
    std::function<int(sd_bus_message*)> append;
    const char* error;
  };
  // The returned function holds a reference to the vector, so the vector must outlive the cases. A
  // temporary passed here would dangle by the time the call is made.
  auto ids = [](const std::vector<std::int32_t>& v) {
    return [&v](sd_bus_message* m) {
      // The size is in bytes, not in elements. The second argument of the method, the names
      // wanted, is an array of one string.
      int r = sd_bus_message_append_array(m, 'i', v.data(), v.size() * sizeof v[0]);
      return r < 0 ? r : sd_bus_message_append(m, "as", 1, "label");
    };
  };
  const Case cases[] = {
      {"half a million ids", "GetGroupProperties", ids(flood), "org.freedesktop.DBus.Error.LimitsExceeded"},
      {"ids given again", "GetGroupProperties", ids(repeated), ""},
      {"a hundred property names", "GetLayout",
       [](sd_bus_message* m) {
         int r = sd_bus_message_append(m, "ii", 0, -1);
         if (r >= 0) r = sd_bus_message_open_container(m, 'a', "s");
         for (int i = 0; r >= 0 && i < 100; ++i) r = sd_bus_message_append(m, "s", "label");
         return r < 0 ? r : sd_bus_message_close_container(m);
       },
       "org.freedesktop.DBus.Error.LimitsExceeded"},
      {"two thousand clicks at once", "EventGroup",
       [](sd_bus_message* m) {
         // The clicks are for id 4, the enabled Exit entry. Had even one been carried out, the
         // owner would have got a WM_COMMAND, which the check after the loop would find.
         int r = sd_bus_message_open_container(m, 'a', "(isvu)");
         for (int i = 0; r >= 0 && i < 2'000; ++i) r = sd_bus_message_append(m, "(isvu)", 4, "clicked", "s", "", 0u);
         return r < 0 ? r : sd_bus_message_close_container(m);
       },
       "org.freedesktop.DBus.Error.LimitsExceeded"},
      {"two thousand ids to show", "AboutToShowGroup",
       [&many](sd_bus_message* m) { return sd_bus_message_append_array(m, 'i', many.data(), many.size() * sizeof many[0]); },
       "org.freedesktop.DBus.Error.LimitsExceeded"},
  };
  for (const Case& c : cases) {
    bustest::BusPeer::Reply r = Call("/MenuBar", kMenuInterface, c.member, c.append);
    EXPECT_EQ(r.error, c.error) << c.name;
    // A refused call has no message to read, and the other methods answer in another form. What
    // goes on from here is the list of ids that was accepted.
    if (!r.message || std::string_view(c.member) != "GetGroupProperties") continue;
    std::vector<int> answered;
    ASSERT_GE(sd_bus_message_enter_container(r.message.get(), 'a', "(ia{sv})"), 0);
    std::int32_t id = 0;
    // Entering returns 0 at the end of the array, which ends the loop. The properties must be
    // skipped before the exit, because a container can be left only once its contents are used up.
    while (sd_bus_message_enter_container(r.message.get(), 'r', "ia{sv}") > 0) {
      ASSERT_GE(sd_bus_message_read(r.message.get(), "i", &id), 0);
      ASSERT_GE(sd_bus_message_skip(r.message.get(), "a{sv}"), 0);
      ASSERT_GE(sd_bus_message_exit_container(r.message.get()), 0);
      answered.push_back(id);
    }
    EXPECT_EQ(answered, (std::vector<int>{1, 4})) << c.name;
  }
  // Nothing was carried out of the group refused, and the item is where it was.
  EXPECT_TRUE(owner_.got.empty());
  // A unique name is owned by itself as long as its connection lives, so this shows that the
  // refusals did not cost the item its connection. The unchanged count below shows that it did not
  // have to register again.
  EXPECT_EQ(host_.Owner(item_), item_);
  EXPECT_EQ(watcher_.registered.size(), 1u);
}

TEST_F(SessionTrayTest, TheItemOffersEveryPictureOfTheIconAndItsNameInTheIconTheme) {
  auto picture = [](int side) { return gdi::Surface::Create(side, side); };
  // With this flag alone, the change is about the icon's fields; the tip, the menu and the
  // callback set in SetUp() are not part of it.
  nid_.uFlags = NIF_ICON;
  nid_.hIcon = picture(32);
  // Together with the 32-pixel picture in hIcon that makes four pictures, unsorted and with 16
  // twice. The item is expected to offer three, smallest first, with the repeated size once.
  nid_.hIconSizes = {picture(64), picture(16), picture(16)};
  nid_.iconName = "mouse-monitor";
  nid_.iconThemePath = "/opt/icons";
  ASSERT_TRUE(::Shell_NotifyIcon(NIM_MODIFY, &nid_));
  Pump();
  bustest::BusPeer::Reply pixmaps =
      host_.GetProperty(item_, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "IconPixmap", "a(iiay)");
  ASSERT_TRUE(pixmaps.message) << pixmaps.error;
  std::vector<std::string> sizes;
  ASSERT_GT(sd_bus_message_enter_container(pixmaps.message.get(), 'a', "(iiay)"), 0);
  while (sd_bus_message_enter_container(pixmaps.message.get(), 'r', "iiay") > 0) {
    int w = 0, h = 0;
    const void* bytes = nullptr;
    std::size_t size = 0;
    ASSERT_GE(sd_bus_message_read(pixmaps.message.get(), "ii", &w, &h), 0);
    ASSERT_GE(sd_bus_message_read_array(pixmaps.message.get(), 'y', &bytes, &size), 0);
    ASSERT_GE(sd_bus_message_exit_container(pixmaps.message.get()), 0);
    sizes.push_back(std::to_string(w) + "x" + std::to_string(h) + ":" + std::to_string(size));
  }
  // The last number is the length of the pixel data at four bytes a pixel: 16 x 16 x 4 = 1024, 32
  // x 32 x 4 = 4096 and 64 x 64 x 4 = 16384.
  EXPECT_EQ(sizes, (std::vector<std::string>{"16x16:1024", "32x32:4096", "64x64:16384"}));
  for (auto [property, value] : {std::pair{"IconName", "mouse-monitor"}, {"IconThemePath", "/opt/icons"}}) {
    bustest::BusPeer::Reply r = host_.GetProperty(item_, "/StatusNotifierItem", "org.kde.StatusNotifierItem", property, "s");
    const char* text = nullptr;
    // The order matters: a failed call leaves the message null, and then it must not be read.
    ASSERT_TRUE(r.message && sd_bus_message_read(r.message.get(), "s", &text) >= 0) << property << " " << r.error;
    EXPECT_STREQ(text, value) << property;
  }
}

TEST_F(SessionTrayTest, TheMenuIsTheOwnersAndFollowsItsChanges) {
  // Depth 0 asks for the root without its children, and -1 below asks for the whole tree.
  EXPECT_EQ(Layout(0, {}), (std::vector<std::string>{"0: children-display=submenu"}));
  EXPECT_EQ(Layout(-1, {"label", "enabled", "x-default"}),
            (std::vector<std::string>{"0:", "1: label=_Open enabled=true", "2: label=Greyed enabled=false", "3:",
                                      "4: label=Exit enabled=true x-default=true"}));
  const std::uint32_t first = revision_;

  // A greyed item and a separator do nothing; an enabled one is the owner's command.
  for (int id : {2, 3}) EXPECT_EQ(Clicked(id).error, "") << id;
  EXPECT_TRUE(owner_.got.empty());
  EXPECT_EQ(Clicked(4).error, "");
  EXPECT_EQ(owner_.got, (std::vector<Got>{{WM_COMMAND, 603, 0}}));

  // What the owner changes, hosts hear of and read again.
  std::vector<std::string> heard;
  sd_bus_slot* slot = nullptr;
  // The match is on the item's connection as sender, with path, interface and member left open, so
  // any signal it sends is recorded. This call returns once the bus has the match, so a signal
  // caused by the changes below cannot be missed.
  ASSERT_GE(sd_bus_match_signal(
                host_.Bus(), &slot, item_.c_str(), nullptr, nullptr, nullptr,
                [](sd_bus_message* m, void* userdata, sd_bus_error*) {
                  static_cast<std::vector<std::string>*>(userdata)->push_back(sd_bus_message_get_member(m));
                  return 0;
                },
                &heard),
            0);
  // Takes over the slot, so the match ends with the test. It is declared after `heard`, which the
  // callback writes to, and is therefore released before it.
  dbus::SlotPtr watch(slot);
  menu_.EnableMenuItem(602, MF_ENABLED);
  std::snprintf(nid_.szTip, sizeof nid_.szTip, "new tip");
  // uFlags still has the four flags of SetUp(), so this one call hands over both the menu and the
  // tip. The new tip is announced as title and as tooltip. The icon is given again as well, but as
  // the same picture, and no signal for it is expected.
  ASSERT_TRUE(::Shell_NotifyIcon(NIM_MODIFY, &nid_));
  ASSERT_TRUE(host_.WaitUntil([&] { return heard.size() >= 3; }));
  EXPECT_EQ(heard, (std::vector<std::string>{"ItemsPropertiesUpdated", "NewTitle", "NewToolTip"}));
  // Index 0 is the root's line, so index 2 is the item with id 2.
  EXPECT_EQ(Layout(-1, {"enabled"})[2], "2: enabled=true");

  heard.clear();
  menu_.DeleteMenu(602, MF_BYCOMMAND);
  nid_.uFlags = NIF_MENU;
  ASSERT_TRUE(::Shell_NotifyIcon(NIM_MODIFY, &nid_));
  ASSERT_TRUE(host_.WaitUntil([&] { return !heard.empty(); }));
  // Removing an entry changes the structure and not just the properties, so hosts are told to read
  // the layout again.
  EXPECT_EQ(heard, (std::vector<std::string>{"LayoutUpdated"}));
  // Ids follow position: with 602 gone, the separator moves from 3 to 2 and Exit from 4 to 3. Ids
  // a host remembers from an earlier revision may therefore mean other entries.
  EXPECT_EQ(Layout(-1, {"label"}), (std::vector<std::string>{"0:", "1: label=_Open", "2:", "3: label=Exit"}));
  EXPECT_GT(revision_, first);
  // The tip the icon had stays: only the menu was given.
  EXPECT_EQ(tray_->Find(owner_.m_hWnd, kIconId)->tip, "new tip");
}

TEST_F(SessionTrayTest, AWatcherThatTakesTheNameOverGetsTheItemToo) {
  bustest::WatcherStandIn next([this] { Pump(); });
  // watcher_ still holds the name at this point. It let others take it over when it started, and
  // `true` asks for just that.
  ASSERT_TRUE(next.Start(true));
  ASSERT_TRUE(next.WaitUntil([&] { return !next.registered.empty(); }));
  // The item keeps its connection and registers it with the new watcher, so hosts that know its
  // name can go on using it.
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

  // Makes neither watcher nor tray: which of them comes first is part of a case, so Run() decides
  // it.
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
      // Both sides are handled before the poll, because messages sd-bus has already read into its
      // queue no longer show on the descriptor.
      watcher.Process();
      Pump();
      std::vector<pollfd> fds{{tray_->Fd(), POLLIN, 0}};
      if (watcher.Connected()) fds.push_back({sd_bus_get_fd(watcher.Bus()), POLLIN, 0});
      // A timeout means that neither side got anything for 200 ms, which counts as settled. Any
      // other result leads to another round; the limit of 100 keeps two sides that go on answering
      // each other from hanging the test.
      if (::poll(fds.data(), fds.size(), kQuietMs) == 0) return;
    }
    ADD_FAILURE() << "the tray and the watcher never went quiet";
  }

  // Says where the icon is only if every sign agrees: the X tray's list, the item's name and the
  // tray's own view of the bus. A mixed state, such as an icon in the X tray that still has an
  // item, comes out as "between" with the values, so the failed comparison explains itself.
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
    // The first step decides the order. With kTrayMade the watcher is up before the tray is made;
    // with kWatcherComes the tray and the icon are made without one, and the watcher starts inside
    // the loop.
    if (c.steps.front().event == kTrayMade) {
      ASSERT_TRUE(watcher.Start());
    }
    tray_ = &backend_->UseSessionBusTray();
    ASSERT_TRUE(::Shell_NotifyIcon(NIM_ADD, &nid_));
    // Empty until the first step is done. An empty optional equals no Where, so the first step is
    // not held to the rule about two X tray steps in a row.
    std::optional<Where> before;
    for (const Step& step : c.steps) {
      // Counted before the event, so that a registration the event causes can be told from earlier
      // ones.
      const std::size_t registrations = watcher.registered.size();
      switch (step.event) {
        case kTrayMade: break;
        case kWatcherComes: ASSERT_TRUE(watcher.Start()); break;
        case kHostRegisters: watcher.HostRegistered(); break;
        case kHostLeaves: watcher.HostUnregistered(); break;
      }
      Settle(watcher);
      // The loop variable is a reference into the vector, so the subtraction gives the step's
      // index.
      EXPECT_EQ(Place(), step.where == kBus ? "bus" : "X tray") << "step " << (&step - c.steps.data());
      if (before == kXTray && step.where == kXTray) {
        EXPECT_EQ(watcher.registered.size(), registrations) << "the icon went to the bus and back";
      }
      before = step.where;
    }
    ASSERT_TRUE(::Shell_NotifyIcon(NIM_DELETE, &nid_));
    // The next case's watcher takes a name this one no longer holds.
    watcher.Leave();
    // Giving up the name is done by the bus, not at once here. Without the wait the next case's
    // Start() could find the name still taken.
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
  // In the two-host case the count goes 2, 1, 0, 1, and the icon moves only when it reaches 0 and
  // when it leaves it. In the third case `hosts` is 0 but is not served: the question ends in an
  // error, which counts as having a host, and a host leaving changes nothing.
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
    // A failed ASSERT in Run() returns from Run() alone. Going on would start the next case with a
    // watcher or an icon left in an unknown state.
    if (HasFatalFailure()) return;
  }
}

}  // namespace

TEST_F(SessionTrayTest, TheIconWaitsInTheDisplaysTrayWhileTheSessionBusRestarts) {
  ASSERT_TRUE(bus_.Restart());
  // host_ serves here for its pump: its own connection ended with the old daemon. The wait gives
  // the tray's loop time to notice the loss and move the icon.
  ASSERT_TRUE(host_.WaitUntil([&] { return backend_->TrayHost().Icons().size() == 1u; }))
      << "the icon did not go to the display's tray";
  // The panel comes back with the bus; the tray finds them both without being told.
  bustest::WatcherStandIn again([this] { Pump(); });
  // The restarted daemon knows no names yet, so there is nobody to take this one from. A new
  // watcher is needed because the connection of watcher_ was to the old daemon.
  ASSERT_TRUE(again.Start());
  ASSERT_TRUE(again.WaitUntil([&] { return !again.registered.empty(); })) << "the tray did not come back to the bus";
  EXPECT_TRUE(again.WaitUntil([&] { return backend_->TrayHost().Icons().empty(); }));
  EXPECT_TRUE(again.WaitUntil([&] { return tray_->Shown(owner_.m_hWnd, kIconId); }));
}

// A session bus that closes the connection of a client that sends more than it allows, as
// every bus does past the limits of the protocol.
class SessionTrayLossTest : public UiTest {
protected:
  // Between the two kinds of message the test needs: a registration fits, while the pixels of a 64
  // x 64 icon take 64 x 64 x 4 = 16384 bytes, twice the limit.
  static constexpr int kMaxMessageBytes = 8192;
  bustest::PrivateSessionBus bus_{bustest::PrivateSessionBus::kNoActivation, kMaxMessageBytes};
  bustest::WatcherStandIn watcher_{[this] { Pump(); }};
  bustest::BusPeer host_{[this] { Pump(); }};
  OwnerWnd owner_;
};

TEST_F(SessionTrayLossTest, AnItemWhoseConnectionTheBusClosesIsPutOnTheBusAgainAndThatIsSaidOnce) {
  if (!bus_.Running()) GTEST_SKIP() << bus_.Why();
  ASSERT_TRUE(watcher_.Start());
  dbus::SessionTray& tray = backend_->UseSessionBusTray();
  CreateTop(owner_, {0, 0, 10, 10}, WS_POPUP);
  NOTIFYICONDATA nid;
  nid.hWnd = owner_.m_hWnd;
  nid.uID = kIconId;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = kCallback;
  nid.hIcon = gdi::Surface::Create(64, 64);  // its pixels alone are more than the bus carries
  ASSERT_TRUE(::Shell_NotifyIcon(NIM_ADD, &nid));
  ASSERT_TRUE(watcher_.WaitUntil([&] { return watcher_.registered.size() == 1u; }));
  // One capture spans both losses, because the point is that the second one is not reported again.
  testing::internal::CaptureStderr();
  for (std::size_t losses = 1; losses <= 2; ++losses) {
    // Read anew each round: after a loss the item lives on another connection, and the name from
    // the round before belongs to nobody.
    const std::string item = tray.ItemName(owner_.m_hWnd, kIconId);
    // Asking for the pixels makes the item send a reply over the limit. The bus closes its
    // connection, so the host gets an error instead of the picture.
    EXPECT_NE(host_.GetProperty(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "IconPixmap", "a(iiay)").error,
              "");
    ASSERT_TRUE(watcher_.WaitUntil([&] { return watcher_.registered.size() == losses + 1; })) << "loss " << losses;
    // A new sender shows that the item came back on a fresh connection.
    EXPECT_NE(watcher_.registered.back().sender, item);
    EXPECT_TRUE(watcher_.WaitUntil([&] { return tray.Shown(owner_.m_hWnd, kIconId); }));
  }
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string line = "closed a tray icon's connection";
  EXPECT_NE(said.find(line), std::string::npos) << said;
  // The first and the last occurrence are at the same place, so there is just one. The check above
  // is needed too, since both searches would also agree if the line were missing.
  EXPECT_EQ(said.find(line), said.rfind(line)) << said;
  // This fixture has no TearDown() of its own, so the icon is taken away here.
  EXPECT_TRUE(::Shell_NotifyIcon(NIM_DELETE, &nid));
}

TEST_F(SessionTrayHostTest, AnotherProgramHoldingTheItemNamesKeepsNoIconAway) {
  if (!bus_.Running()) GTEST_SKIP() << bus_.Why();
  // Every name this process's items could take, held first by another connection.
  bustest::BusPeer squatter;
  ASSERT_TRUE(squatter.Connected());
  constexpr int kNames = 300;
  for (int n = 1; n <= kNames; ++n) {
    // The usual form of an item's well-known name: a fixed prefix, the process id and a counter.
    // Test and tray share a process, so getpid() gives the names its items would ask for.
    const std::string name = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    // With no flags the request neither replaces an owner nor lets others replace this one, so the
    // names stay taken while `squatter` lives.
    ASSERT_GE(sd_bus_request_name(squatter.Bus(), name.c_str(), 0), 0) << name;
  }
  bustest::WatcherStandIn watcher([this] { Pump(); });
  ASSERT_TRUE(watcher.Start());
  tray_ = &backend_->UseSessionBusTray();
  ASSERT_TRUE(::Shell_NotifyIcon(NIM_ADD, &nid_));
  ASSERT_TRUE(watcher.WaitUntil([&] { return tray_->Shown(owner_.m_hWnd, kIconId); })) << "the icon was kept away";
  ASSERT_EQ(watcher.registered.size(), 1u);
  // The item goes by its unique name, which the bus hands out and no other connection can hold, so
  // the names taken above do not matter.
  EXPECT_EQ(watcher.registered[0].service, watcher.registered[0].sender);
  EXPECT_TRUE(backend_->TrayHost().Icons().empty());
}
