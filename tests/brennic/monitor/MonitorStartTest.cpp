// The monitor's start and end, the presence of the mouse, the tray icon and its menu, and the
// single instance.

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <map>

#include "brennic/common/MonitorMessages.h"
#include "brennic/monitor/MonitorApp.h"
#include "platform/sys/NamedObject.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowQuery.h"
#include "tests/brennic/monitor/MonitorFixture.h"
#include "tests/platform/dbus/BusTestSupport.h"

namespace brennic_test {
namespace {

using namespace brennic;

TEST_F(MonitorTest, StartsHiddenWithItsIconAndSharesItsSettings) {
  testing_files::WriteAll(dir / "osdview", "");
  std::filesystem::create_directory(dir / "Applets");
  testing_files::WriteAll(dir / "Applets" / "mailpeek", "");
  Start();

  EXPECT_EQ(::FindWindow(nullptr, kMonitorWindowTitle), monitor->m_hWnd);
  EXPECT_FALSE(monitor->IsWindowVisible());
  EXPECT_TRUE(monitor->GetExStyle() & WS_EX_TOOLWINDOW);
  ASSERT_EQ(backend->TrayHost().Icons().size(), 1u);
  const ui::TrayIconDesc& icon = backend->TrayHost().Icons()[0];
  EXPECT_EQ(icon.owner, monitor->m_hWnd);
  EXPECT_EQ(icon.id, kTrayIconId);
  EXPECT_EQ(icon.callbackMessage, UM_SYSTRAY_NOTIFY);
  EXPECT_EQ(icon.tip, "text 1004");
  EXPECT_EQ(Ini("Setting", "Device"), "1");
  EXPECT_EQ(Ini("Setting", "FWVersion"), "18");
  // Only the programs that are there are started, the display first.
  EXPECT_EQ(programs.opened, (std::vector<std::filesystem::path>{dir / "osdview", dir / "Applets" / "mailpeek"}));

  // The first full read reached the shared block and the tool heard of it.
  const SettingsBlock shared = SharedBlock();
  EXPECT_EQ(shared.currentProfile, 0);
  EXPECT_EQ(shared.profiles[0].buttons[14].type, kFunctionMacro);
  EXPECT_EQ(bridge.MouseState().hostState, 1);

  Stop();
  EXPECT_EQ(bridge.MouseState().hostState, 0);
  EXPECT_TRUE(backend->TrayHost().Icons().empty());
  // The tool and the display (the only applet window there) are told to close.
  EXPECT_EQ(PostsTo(tool), (std::vector<Post>{{WM_CLOSE, 0, 0}}));
  EXPECT_EQ(PostsTo(display), (std::vector<Post>{{WM_CLOSE, 0, 0}}));
  EXPECT_EQ(bridge.monitorWindow, 0u);
}

TEST_F(MonitorTest, TheDisplayAndItsAppletsAreClosedInTheirOrder) {
  const char* titles[] = {"VX-2741 Gaming Mouse CPU RAM OSD", "VX-2741 Gaming Mouse Pop3",
                          "VX-2741 Gaming Mouse OSD SKYPE", "VX-2741 Gaming Mouse OSD MSN"};
  std::map<HWND, std::string> names{{display, "display"}};
  for (const char* title : titles) {
    names[backend->AddForeignWindow({"Applet", title, {0, 0, 10, 10}, nullptr, 0, 5100})] = title;
  }
  Start();
  Stop();
  std::vector<std::string> closed;
  for (const auto& post : backend->ForeignPosts()) {
    if (post.message == WM_CLOSE && names.contains(post.target)) closed.push_back(names[post.target]);
  }
  EXPECT_EQ(closed, (std::vector<std::string>{"display", titles[1], titles[0], titles[2], titles[3]}));
}

TEST_F(MonitorTest, TheFirstInstanceWithTheFlagOpensTheToolOnceStarted) {
  backend->RemoveForeignWindow(tool);
  testing_files::WriteAll(dir / "Option", "");
  struct Case {
    const char* commandLine;
    bool opens;
  };
  for (const Case& c : {Case{"", false}, Case{"1", true}, Case{"1x", true}}) {
    CMonitorApp app(setup);
    app.m_lpCmdLine = c.commandLine;
    programs.opened.clear();
    ASSERT_TRUE(app.InitInstance()) << c.commandLine;
    // The mouse's identity is read before the tool opens, ahead of the first full read.
    EXPECT_EQ(Ini("Setting", "FWVersion").has_value(), c.opens) << c.commandLine;
    const bool opened =
        std::find(programs.opened.begin(), programs.opened.end(), dir / "Option") != programs.opened.end();
    EXPECT_EQ(opened, c.opens) << c.commandLine;
    app.ExitInstance();  // the window goes with the application, as at the program's end
    std::filesystem::remove(dir / "config.ini");
  }
}

TEST_F(MonitorTest, WithoutTheMouseThereIsNoIconUntilItHasSettledFor8Seconds) {
  bridge.present = false;
  Start();
  EXPECT_TRUE(backend->TrayHost().Icons().empty());
  EXPECT_EQ(Ini("Setting", "Device"), "0");
  EXPECT_EQ(monitor->State().deviceState.load(), kDeviceAbsentAtStart);

  bridge.present = true;
  monitor->SendMessage(UM_DEVICE_PRESENCE, 1, 0);
  monitor->SendMessage(UM_DEVICE_PRESENCE, 1, 0);  // a repeat changes nothing
  AdvanceTimers(7990, 1000);
  EXPECT_TRUE(backend->TrayHost().Icons().empty());
  EXPECT_EQ(monitor->State().deviceState.load(), kDeviceAbsentAtStart);
  AdvanceTimers(10);
  EXPECT_EQ(backend->TrayHost().Icons().size(), 1u);
  EXPECT_EQ(monitor->State().deviceState.load(), kDeviceConnected);
  EXPECT_EQ(Ini("Setting", "Device"), "1");
  EXPECT_TRUE(PumpUntil([&] { return !PostsTo(tool).empty(); }));
  EXPECT_EQ(PostsTo(tool), (std::vector<Post>{{UM_CFG_DEVICE_READ, 0, 0}}));
}

// Without the mouse the monitor runs with no icon and no window: it says on stderr that it
// waits, and, started by the user from its launcher, tells the user in a notification.
TEST_F(MonitorTest, WithoutTheMouseItSaysItWaitsAndFromTheLauncherInANotification) {
  bustest::PrivateSessionBus bus;
  if (!bus.Running()) GTEST_SKIP() << bus.Why();
  bustest::NotificationServer server([this] { Pump(); });
  ASSERT_TRUE(server.Start());
  struct Case {
    const char* name;
    bool present;
    const char* denied;
    bool fromLauncher;
    bool says;
    bool notifies;
  };
  const Case cases[] = {
      {"no mouse, from the session's autostart", false, "", false, true, false},
      {"no mouse, from the launcher", false, "", true, true, true},
      {"a mouse, from the launcher", true, "", true, false, false},
      {"a mouse the user may not open: the icon's tip says why", false, "/dev/hidraw3", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bridge.present = c.present;
    bridge.denied = c.denied;
    setup.fromLauncher = c.fromLauncher;
    server.shown.clear();
    testing::internal::CaptureStderr();
    Start();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("brennic: waiting for the mouse\n") != std::string::npos, c.says) << said;
    if (c.notifies) {
      ASSERT_TRUE(server.WaitUntil([&] { return !server.shown.empty(); }));
      EXPECT_EQ(server.shown[0].application, "brennic");
      EXPECT_EQ(server.shown[0].icon, "brennic");
      EXPECT_EQ(server.shown[0].summary, "text 1004");
      EXPECT_EQ(server.shown[0].body, "text 1007");
    }
    server.Process();  // anything sent has arrived by now: the monitor sends before its start ends
    EXPECT_EQ(server.shown.size(), c.notifies ? 1u : 0u);
    Stop();
  }
}

// A mouse the user may not open is no silent "no device": the icon shows all the same, and its
// tip names the node and the udev rule file while the bridge reports the refusal.
TEST_F(MonitorTest, AMouseTheUserMayNotOpenIsNamedInTheTrayTip) {
  setup.text = [](unsigned id) {
    return id == kTextNoAccess ? std::string("no %1 without %2") : "text " + std::to_string(id);
  };
  auto tip = [&] {
    const auto& icons = backend->TrayHost().Icons();
    return icons.size() == 1 ? icons[0].tip : "(" + std::to_string(icons.size()) + " icons)";
  };
  bridge.present = false;
  bridge.denied = "/dev/hidraw3";
  Start();
  EXPECT_EQ(tip(), "text 1004\nno /dev/hidraw3 without 70-brennic.rules");
  EXPECT_EQ(monitor->State().deviceState.load(), kDeviceAbsentAtStart);

  // The rule installed, the mouse comes again and opens: the tip is the usual one.
  bridge.denied.clear();
  bridge.present = true;
  monitor->SendMessage(UM_DEVICE_PRESENCE, 1, 0);
  AdvanceTimers(8000, 1000);
  EXPECT_EQ(tip(), "text 1004");

  monitor->SendMessage(UM_DEVICE_PRESENCE, 0, 0);
  Pump();
  EXPECT_EQ(tip(), "(0 icons)");
  // Another mouse the user may not open comes.
  bridge.present = false;
  bridge.denied = "/dev/hidraw4";
  monitor->SendMessage(UM_DEVICE_PRESENCE, 1, 0);
  AdvanceTimers(8000, 1000);
  EXPECT_EQ(tip(), "text 1004\nno /dev/hidraw4 without 70-brennic.rules");
}

TEST_F(MonitorTest, RemovalTakesTheIconAwayAndClosesTheTool) {
  Start();
  monitor->SendMessage(UM_DEVICE_PRESENCE, 0, 0);
  Pump();
  EXPECT_TRUE(backend->TrayHost().Icons().empty());
  EXPECT_EQ(monitor->State().deviceState.load(), kDeviceRemoved);
  EXPECT_EQ(Ini("Setting", "Device"), "0");
  EXPECT_EQ(PostsTo(tool), (std::vector<Post>{{WM_CLOSE, 0, 0}}));
  EXPECT_EQ(bridge.closes, 1);
  monitor->SendMessage(UM_DEVICE_PRESENCE, 0, 0);
  EXPECT_EQ(bridge.closes, 1);

  // Plugged and pulled again before it settled: nothing happens.
  monitor->SendMessage(UM_DEVICE_PRESENCE, 1, 0);
  AdvanceTimers(4000, 1000);
  monitor->SendMessage(UM_DEVICE_PRESENCE, 0, 0);
  AdvanceTimers(8000, 1000);
  EXPECT_TRUE(backend->TrayHost().Icons().empty());
  EXPECT_EQ(monitor->State().deviceState.load(), kDeviceRemoved);
}

TEST_F(MonitorTest, TheTrayIconOpensTheToolOrItsMenu) {
  Start();
  // Double click with the tool running raises it; without it, the tool is started.
  ASSERT_TRUE(backend->TrayHost().Click(monitor->m_hWnd, kTrayIconId, WM_LBUTTONDBLCLK));
  EXPECT_EQ(::GetForegroundWindow(), tool);
  backend->RemoveForeignWindow(tool);
  testing_files::WriteAll(dir / "Option", "");
  ASSERT_TRUE(backend->TrayHost().Click(monitor->m_hWnd, kTrayIconId, WM_LBUTTONDBLCLK));
  EXPECT_EQ(programs.opened.back(), dir / "Option");

  // The menu: open the tool, a separator, exit; a right click shows it at the cursor.
  auto choose = [&](std::vector<UINT> route) {
    std::deque<UINT> steps(route.begin(), route.end());
    backend->SetPumpAfterInput(false);
    desktop->SetIdleHook([&] {
      if (steps.empty()) return false;
      backend->KeyPress(steps.front());
      steps.pop_front();
      return true;
    });
    EXPECT_TRUE(backend->TrayHost().Click(monitor->m_hWnd, kTrayIconId, WM_RBUTTONDOWN));
    desktop->SetIdleHook(nullptr);
    backend->SetPumpAfterInput(true);
    Pump();
  };
  programs.opened.clear();
  choose({VK_DOWN, VK_RETURN});
  EXPECT_EQ(programs.opened, (std::vector<std::filesystem::path>{dir / "Option"}));
  const HWND window = monitor->m_hWnd;
  choose({VK_UP, VK_RETURN});  // past the separator to the last item
  EXPECT_FALSE(::IsWindow(window));
}

TEST_F(MonitorTest, AMissingToolIsNamedWithTheFolderLookedIn) {
  Start();
  backend->RemoveForeignWindow(tool);
  ASSERT_TRUE(backend->TrayHost().Click(monitor->m_hWnd, kTrayIconId, WM_LBUTTONDBLCLK));
  EXPECT_TRUE(programs.opened.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "no Option in " + dir.Path().string());
  EXPECT_EQ(boxes[0].type, UINT(MB_OK | MB_ICONWARNING));

  testing_files::WriteAll(dir / "Option", "");
  ASSERT_TRUE(backend->TrayHost().Click(monitor->m_hWnd, kTrayIconId, WM_LBUTTONDBLCLK));
  EXPECT_EQ(programs.opened, (std::vector<std::filesystem::path>{dir / "Option"}));
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(MonitorTest, WithNoTrayToTakeTheIconTheMonitorSaysSoOnce) {
  struct Case {
    bool tray;
    int lines;
  };
  for (const Case& c : {Case{true, 0}, Case{false, 1}}) {
    backend->TrayHost().SetTrayPresent(c.tray);
    ::testing::internal::CaptureStderr();
    Start();  // the icon was added 200 ms ago
    AdvanceTimers(4700, 100);
    const std::string early = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    AdvanceTimers(100);
    // Pulled and plugged again: the icon comes back, the line does not.
    monitor->SendMessage(UM_DEVICE_PRESENCE, 0, 0);
    monitor->SendMessage(UM_DEVICE_PRESENCE, 1, 0);
    AdvanceTimers(20000, 1000);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(early.find("tray"), std::string::npos) << early;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.lines) << said;
    EXPECT_EQ(said.find("no notification area has taken the tray icon") != std::string::npos, c.lines == 1) << said;
    EXPECT_EQ(backend->TrayHost().Icons().size(), 1u);
    Stop();
  }
}

TEST_F(MonitorTest, ASecondSettingsMutexKeepsTheWindowFromBeingMade) {
  auto other = sys::NamedMutex::Create(kSettingsMutexName, nullptr, nullptr);
  ASSERT_TRUE(other);
  CMonitorWnd wnd(setup);
  EXPECT_FALSE(wnd.CreateMonitorWindow());
  EXPECT_NE(wnd.CreateError().find(kSettingsMutexName), std::string::npos) << wnd.CreateError();
  EXPECT_EQ(::FindWindow(nullptr, kMonitorWindowTitle), nullptr);
}

TEST_F(MonitorTest, ASecondInstanceAsksTheFirstToOpenTheToolAndEnds) {
  backend->RemoveForeignWindow(tool);
  testing_files::WriteAll(dir / "Option", "");
  CMonitorApp first(setup);
  ASSERT_TRUE(first.InitInstance());
  Pump();
  programs.opened.clear();

  MonitorSetup secondSetup = setup;
  for (const char* commandLine : {"", "1"}) {
    CMonitorApp second(secondSetup);
    second.m_lpCmdLine = commandLine;
    EXPECT_FALSE(second.InitInstance());
    EXPECT_TRUE(second.SecondInstance());
    EXPECT_EQ(second.ExitInstance(), CMonitorApp::kExitOk);
    Pump();
  }
  EXPECT_EQ(programs.opened, (std::vector<std::filesystem::path>{dir / "Option"}));
  first.Window()->DestroyWindow();
  first.ExitInstance();
}

}  // namespace
}  // namespace brennic_test
