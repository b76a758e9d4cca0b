// Per program in front, on one real desktop: the program that takes the focus chooses the
// profile that names it, a native one and an X one (one without _NET_WM_PID: its process from
// X-Resource), a Windows program by the file its command line names, an unmatched one changes
// nothing, and the compositor's end is said once. The desktop is started once, for all cases.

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
    monitor_ = new MonitorFolder(folder_->Dir() / "monitor", desktop_->NativeGameFile());
    monitor_->Start(desktop_->MonitorEnvironment());
    // The cases begin once the mouse has been read: a profile chosen before then waits behind
    // that read (seconds of the protocol's own pauses) on the way to the mouse.
    if (!WaitFor([] { return monitor_->Said().find("the mouse's settings are read") != std::string::npos; },
                 std::chrono::seconds(90))) {
      why_ = "the monitor did not read the mouse; it said:\n" + monitor_->Said();
    }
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
    // A desktop that is not installed here is skipped; one that does not start is a failure.
    if (!desktop_ && why_.find("is not installed") != std::string::npos) GTEST_SKIP() << why_;
    ASSERT_TRUE(desktop_ && why_.empty()) << why_;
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
  // Where the desktop tells no native program's process, as an X program, which Wine's are.
  if (desktop_->TellsProcess()) {
    LaunchNative(kWindowsCommandLine);
  } else {
    Launch("/usr/bin/xmessage", kWindowsCommandLine, {"-title", "a Windows program", "game"});
  }
  EXPECT_TRUE(ProfileBecomes(3)) << monitor_->Said();
}

TEST_F(FocusTest, AProgramNoProfileNamesChangesNothing) {
  const int before = monitor_->MouseProfile();
  // A program of another name: a copy of the native one; an X one where the desktop names
  // native ones only by their application id, which a copy keeps.
  const bool native = desktop_->Wayland() && desktop_->TellsProcess();
  const fs::path other = folder_->Dir() / "unnamed-program";
  fs::copy_file(native ? "/usr/bin/weston-terminal" : "/usr/bin/xmessage", other, fs::copy_options::overwrite_existing);
  if (native) {
    Launch(other.string(), other.string());
  } else {
    Launch(other.string(), other.string(), {"-title", "unnamed", "unnamed"});
  }
  ASSERT_TRUE(WaitFor([] { return monitor_->Said().find("in front: unnamed-program") != std::string::npos; }))
      << monitor_->Said();
  EXPECT_EQ(monitor_->MouseProfile(), before);
}

std::size_t Count(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  for (std::size_t at = text.find(line); !line.empty() && at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

// Last: the compositor ends, and the monitor's display with it (Xwayland's, or the X server):
// the monitor ends in order and says why, once. Whether its source heard the compositor leave
// before the display went is a race; if it did, that too is said once.
TEST_F(FocusTest, TheCompositorsEndIsSaidOnce) {
  desktop_->End();
  ASSERT_TRUE(monitor_->Process().EndsWithin(std::chrono::seconds(10)).has_value()) << monitor_->Said();
  const std::string said = monitor_->Said();
  EXPECT_EQ(Count(said, "has gone (the desktop ended); the monitor ends"), 1u) << said;
  EXPECT_LE(Count(said, desktop_->EndSaid()), 1u) << said;
}

}  // namespace

}  // namespace desktoptest
