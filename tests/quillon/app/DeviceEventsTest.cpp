// Device-change notifications from the simulated devices' state file: another program
// plugging or unplugging a device by editing the file reaches the main window.

#include "quillon/app/DeviceEvents.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "quillon/res/Dialogs.h"
#include "tests/platform/sys/FileTestSupport.h"
#include "tests/quillon/app/AppTestSupport.h"

namespace {

// Runs quillonctl as its own process and returns its exit status.
int RunCtl(const std::vector<std::string>& args) {
  const std::string program = QUILLONCTL_PROGRAM;
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class StateFileEventsTest : public app_test::MainWindowTest {
protected:
  // Runs the window until `done` holds; false after `limitMs` without it.
  bool RunUntil(const std::function<bool()>& done, int limitMs) {
    const std::int64_t end = sys::RealClock().NowMs() + limitMs;
    while (!done()) {
      if (sys::RealClock().NowMs() > end) return false;
      desktop_->PumpPending();
      sys::RealClock().SleepMs(5);
    }
    Settle();
    return true;
  }
  testing_files::TempDir dir_;
};

TEST_F(StateFileEventsTest, AnotherProgramPluggingDevicesReachesTheWindow) {
  statePath_ = (dir_ / "devices.state").string();
  ASSERT_EQ(RunCtl({"--simulate=" + statePath_, "unplug", "rx"}), 0);
  Open();
  ASSERT_TRUE(dlg_->TxPresent());
  ASSERT_FALSE(dlg_->RxPresent());
  app::NotificationTarget target;
  target.Set(dlg_->m_hWnd);
  app::SimDeviceEvents events(*sim_, statePath_);
  std::string error;
  ASSERT_TRUE(events.Start(target, &error)) << error;

  ASSERT_EQ(RunCtl({"--simulate=" + statePath_, "plug", "rx"}), 0);
  EXPECT_TRUE(RunUntil([&] { return dlg_->RxPresent(); }, 5000));
  EXPECT_TRUE(Visible(res::mainwnd::kWirelessGreen));

  ASSERT_EQ(RunCtl({"--simulate=" + statePath_, "unplug", "tx"}), 0);
  EXPECT_TRUE(RunUntil([&] { return !dlg_->TxPresent(); }, 5000));
  EXPECT_TRUE(Visible(res::mainwnd::kUsbGrey));
  target.Set(nullptr);
}

}  // namespace
