// The monitor's start and end, the presence of the mouse, the tray icon and its menu, and the
// single instance.

#include <unistd.h>

#include <deque>

#include "brennic/MonitorApp.h"
#include "brennic/MonitorMessages.h"
#include "platform/sys/NamedObject.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowQuery.h"
#include "tests/brennic/monitor/MonitorFixture.h"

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
  const ui::TrayIconSpec& icon = backend->TrayHost().Icons()[0];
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
