// Per program in front, on one real desktop: the program that takes the focus chooses the
// profile that names it, a native one and an X one (one without _NET_WM_PID: its process from
// X-Resource), a Windows program by the file its command line names, an unmatched one changes
// nothing, and the compositor's end is said once.

#include <gtest/gtest.h>

#include <list>

#include "tests/desktops/FocusCases.h"

namespace desktoptest {

namespace {

class FocusTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = new DesktopFolder;
    std::unique_ptr<Desktop> desktop = StartDesktop(*folder_, &why_);
    if (!desktop) return;
    desktop_ = desktop.release();
    monitor_ = new MonitorFolder(folder_->Dir() / "monitor");
    monitor_->Start(desktop_->MonitorEnvironment());
    // Once the mouse is read, the foreground timer runs and every change is heard.
    const bool connected = WaitFor([] { return monitor_->Said().find("in front:") != std::string::npos; }) ||
                           WaitFor([] { return monitor_->Said().find("full read") != std::string::npos; },
                                   std::chrono::seconds(1));
    if (!connected) why_ = "the monitor did not start; it said:\n" + monitor_->Said();
  }
  static void TearDownTestSuite() {
    delete clients_;
    clients_ = nullptr;
    delete monitor_;
    delete desktop_;
    delete folder_;
    monitor_ = nullptr;
    desktop_ = nullptr;
    folder_ = nullptr;
  }
  void SetUp() override {
    if (!desktop_) GTEST_SKIP() << why_;
  }

  // Starts `program` on the desktop, known to its process as `argv0`; it takes the focus.
  static void Launch(const std::string& program, const std::string& argv0, const std::vector<std::string>& args = {}) {
    if (!clients_) clients_ = new std::list<Child>;
    std::vector<std::string> argv{argv0};
    argv.insert(argv.end(), args.begin(), args.end());
    clients_->emplace_back(program, argv, DesktopFolder::Environment(desktop_->ClientEnvironment()),
                           folder_->Dir() / "clients.out");
  }
  static void LaunchNative(const std::string& argv0) {
    if (desktop_->Wayland()) {
      Launch("/usr/bin/weston-terminal", argv0);
    } else {
      Launch("/usr/bin/xmessage", argv0, {"-title", argv0, "native"});
    }
  }
  static bool ProfileBecomes(int profile) {
    return WaitFor([&] { return monitor_->MouseProfile() == profile; });
  }

  static inline DesktopFolder* folder_ = nullptr;
  static inline Desktop* desktop_ = nullptr;
  static inline MonitorFolder* monitor_ = nullptr;
  static inline std::list<Child>* clients_ = nullptr;
  static inline std::string why_;
};

TEST_F(FocusTest, TheNativeProgramInFrontChoosesTheProfileThatNamesIt) {
  if (!desktop_->Wayland()) GTEST_SKIP() << "no native Wayland programs on X11";
  LaunchNative(kNativeProgram);
  EXPECT_TRUE(ProfileBecomes(2)) << monitor_->Said();
}

TEST_F(FocusTest, AnXProgramWithoutItsPidPropertyChoosesItsProfile) {
  Launch("/usr/bin/xmessage", kXProgram, {"-title", "plain X program", "X"});
  EXPECT_TRUE(ProfileBecomes(1)) << monitor_->Said();
}

TEST_F(FocusTest, AWindowsProgramIsKnownByTheFileItsCommandLineNames) {
  LaunchNative(kWindowsCommandLine);
  EXPECT_TRUE(ProfileBecomes(3)) << monitor_->Said();
}

TEST_F(FocusTest, AProgramNoProfileNamesChangesNothing) {
  const int before = monitor_->MouseProfile();
  // A program of another name: a copy of the native one.
  const fs::path other = folder_->Dir() / "unnamed-program";
  fs::copy_file(desktop_->Wayland() ? "/usr/bin/weston-terminal" : "/usr/bin/xmessage", other,
                fs::copy_options::overwrite_existing);
  if (desktop_->Wayland()) {
    Launch(other.string(), other.string());
  } else {
    Launch(other.string(), other.string(), {"-title", "unnamed", "unnamed"});
  }
  ASSERT_TRUE(WaitFor([] { return monitor_->Said().find("in front: unnamed-program") != std::string::npos; }))
      << monitor_->Said();
  EXPECT_EQ(monitor_->MouseProfile(), before);
}

// Last: the compositor ends.
TEST_F(FocusTest, TheCompositorsEndIsSaidOnce) {
  desktop_->End();
  const std::string line = desktop_->EndSaid();
  ASSERT_TRUE(WaitFor([&] { return monitor_->Said().find(line) != std::string::npos; })) << monitor_->Said();
  if (desktop_->DisplayEndsWithIt()) {
    // Its Xwayland went too: the monitor ends in order, and says why.
    EXPECT_TRUE(monitor_->Process().EndsWithin(std::chrono::seconds(10)).has_value()) << monitor_->Said();
    EXPECT_NE(monitor_->Said().find("has gone (the desktop ended); the monitor ends"), std::string::npos)
        << monitor_->Said();
  } else {
    EXPECT_TRUE(monitor_->Process().Running()) << monitor_->Said();
  }
  const std::string said = monitor_->Said();
  EXPECT_EQ(said.find(line), said.rfind(line)) << said;
}

}  // namespace

}  // namespace desktoptest
