// The monitor's icon in GNOME Shell's notification area (the AppIndicator extension), on a
// headless shell of the test's own with the monitor on its Xwayland. The shell takes a
// moment to read a new item and drops it when that reading fails, so an icon that was
// registered once must still be there seconds later.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/brennic/e2e/GnomeSession.h"
#include "tests/platform/dbus/BusTestSupport.h"
#include "tests/platform/sys/FileTestSupport.h"
#include "tests/platform/x11/XServer.h"

namespace {

namespace fs = std::filesystem;
using brennic_e2e::GnomeSession;
using namespace std::chrono_literals;

// A monitor of its own: a folder with the program and its libraries, its own runtime and
// configuration folders (so that several run side by side), a simulated mouse.
class Monitor {
public:
  Monitor(const GnomeSession& session, const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir_ / "app");
    fs::create_directories(dir_ / "runtime");
    fs::permissions(dir_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    for (const char* file : {"brennic", "libhidlink.so", "liblexipack.so"}) {
      std::error_code ec;
      fs::create_hard_link(fs::path(BRENNIC_BIN_DIR) / file, dir_ / "app" / file, ec);
      if (ec) fs::copy_file(fs::path(BRENNIC_BIN_DIR) / file, dir_ / "app" / file, ec);
    }
    started_ = std::chrono::steady_clock::now();
    pid_ = session.Start({(dir_ / "app" / "brennic").string()},
                         {"XDG_RUNTIME_DIR=" + (dir_ / "runtime").string(),
                          "XDG_CONFIG_HOME=" + (dir_ / "config").string(), "GSETTINGS_BACKEND=memory",
                          "HIDLINK_BACKEND=sim", "HIDLINK_SIM_STATE=" + (dir_ / "mouse.state").string(),
                          "BRENNIC_INJECTOR=xtest", "LANG=C", "LC_ALL=C", "TRAY_TRACE=1"},
                         dir_ / "brennic.out");
  }
  ~Monitor() { GnomeSession::End(pid_); }

  pid_t Pid() const { return pid_; }
  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  std::chrono::steady_clock::time_point Started() const { return started_; }
  std::string Said() const { return testing_files::ReadAll(dir_ / "brennic.out"); }

private:
  fs::path dir_;
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point started_;
};

class GnomeTrayTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { session_ = new GnomeSession(); }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    if (const std::string missing = GnomeSession::Missing(); !missing.empty()) GTEST_SKIP() << missing;
    ASSERT_TRUE(session_->Running()) << session_->Why() << "\nthe shell said:\n" << session_->Log();
  }

  static GnomeSession* session_;
  testing_files::TempDir dir_;
};

GnomeSession* GnomeTrayTest::session_ = nullptr;

TEST_F(GnomeTrayTest, EveryStartsIconIsStillRegisteredSixSecondsLater) {
  constexpr int kStarts = 10;
  // Started one after another, each while the shell still reads the ones before it.
  constexpr auto kApart = 500ms;
  constexpr auto kStillThere = 6s;
  bustest::BusPeer look;
  ASSERT_TRUE(look.Connected());
  std::vector<std::unique_ptr<Monitor>> monitors;
  std::vector<bool> seen(kStarts, false);
  for (int i = 0; i < kStarts; ++i) {
    monitors.push_back(std::make_unique<Monitor>(*session_, dir_ / ("monitor" + std::to_string(i))));
    ASSERT_GT(monitors.back()->Pid(), 0);
    std::this_thread::sleep_for(kApart);
  }
  std::vector<bool> checked(kStarts, false);
  std::set<pid_t> registered;
  const auto deadline = monitors.back()->Started() + kStillThere + 1s;
  while (std::chrono::steady_clock::now() < deadline &&
         std::find(checked.begin(), checked.end(), false) != checked.end()) {
    registered = look.ProcessesWithRegisteredItems();
    for (int i = 0; i < kStarts; ++i) {
      const Monitor& m = *monitors[i];
      if (registered.count(m.Pid())) seen[i] = true;
      if (checked[i] || std::chrono::steady_clock::now() < m.Started() + kStillThere) continue;
      checked[i] = true;
      EXPECT_TRUE(m.Running()) << "start " << i << " ended; it said:\n" << m.Said();
      EXPECT_TRUE(registered.count(m.Pid()))
          << "start " << i << (seen[i] ? ": the icon was registered and then dropped" : ": the icon is not registered")
          << "; the monitor said:\n"
          << m.Said();
    }
    std::this_thread::sleep_for(100ms);
  }
  for (int i = 0; i < kStarts; ++i) EXPECT_TRUE(checked[i]) << "start " << i << " was not looked at in time";
}

}  // namespace
