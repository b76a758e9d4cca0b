// The monitor's core with a host that is no window: the program in front as the face tells
// it, and the rule that picks its profile.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "brennic/common/MonitorMessages.h"
#include "brennic/core/Monitor.h"
#include "platform/input/RecordingInputInjector.h"
#include "platform/pointer/RecordingPointerDevice.h"
#include "platform/sys/IniFile.h"
#include "tests/brennic/monitor/MonitorFakes.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace {

using namespace brennic;

TEST(ProfileOfProgram, TheFirstProfileWhoseGameFileNamesTheProgram) {
  struct Case {
    std::array<const char*, kProfileCount> games;
    const char* executable;
    int profile;
  };
  const Case cases[] = {
      {{"", "", "C:\\Games\\game.exe ", "/opt/other/game.exe", ""}, "GAME.EXE", 2},  // trimmed, any case, the first
      {{"", "", "", "/opt/other/game.exe", ""}, "game.exe", 3},
      {{"game.exe", "", "", "", ""}, "game.exe", 0},
      {{"game", "", "", "", ""}, "game.exe", -1},  // the extension is part of the name
      {{"C:\\Games\\", "", "", "", ""}, "game.exe", -1},
      {{"game.exe.old", "  ", "", "", ""}, "game.exe", -1},
  };
  for (const Case& c : cases) {
    SettingsBlock block{};
    for (int p = 0; p < kProfileCount; ++p) SetFieldText(block.profiles[p].GameFile, c.games[p]);
    EXPECT_EQ(ProfileOfProgram(block, c.executable), c.profile) << c.executable << " " << c.games[0];
  }
}

// The program a desktop's answer names: a process by its program name; where the desktop tells
// only an application id that stands for the name, the id; nothing otherwise.
TEST(DesktopFrontProgram, NamesTheProcessOrTheApplicationIdThatStandsForIt) {
  struct Source final : focus::FrontProgramSource {
    std::string Desktop() const override { return "test"; }
    focus::FrontAnswer Front() override { return answer; }
    focus::FrontAnswer answer;
  };
  struct Case {
    std::optional<focus::FrontWindow> window;
    const char* program;
  };
  const Case cases[] = {
      {focus::FrontWindow{.pid = 42, .appId = "org.example.Game"}, "game-of-42"},
      {focus::FrontWindow{.pid = 42, .appId = "firefox", .appIdNamesProgram = true}, "game-of-42"},  // the process first
      {focus::FrontWindow{.appId = "firefox", .appIdNamesProgram = true}, "firefox"},
      {focus::FrontWindow{.appId = "firefox"}, ""},  // an id that is no program's name
      {std::nullopt, ""},
  };
  for (const Case& c : cases) {
    Source source;
    source.answer.window = c.window;
    DesktopFrontProgram program(source, [](DWORD pid) { return "game-of-" + std::to_string(pid); });
    EXPECT_EQ(program.ExecutableInFront(), c.program) << (c.window ? c.window->appId : "no window");
  }
}

// Timers and posts as the core asks for them, from the window's thread and the job thread.
class RecordingHost final : public MonitorHost {
public:
  struct Post {
    std::string window;
    UINT message;
    bool operator==(const Post&) const = default;
  };
  void StartTimer(UINT_PTR id, UINT ms) override { Note([&] { timers[id] = ms; }); }
  void StopTimer(UINT_PTR id) override { Note([&] { timers.erase(id); }); }
  void PostToSelf(UINT message, WPARAM wParam) override { Note([&] { own.push_back({message, wParam}); }); }
  bool PostToProgram(const char* title, UINT message, WPARAM, LPARAM) override {
    Note([&] { posts.push_back({title, message}); });
    return true;
  }
  void ShowTrayIcon(const std::string&) override { Note([&] { trayShown = true; }); }
  void TrayAccessChanged(const std::string&) override {}
  void HideTrayIcon() override { Note([&] { trayShown = false; }); }
  void OpenTool() override {}
  void WaitingForMouse() override {}

  std::vector<Post> PostsTo(const std::string& window) {
    std::lock_guard lock(mutex_);
    std::vector<Post> out;
    for (const Post& p : posts) {
      if (p.window == window) out.push_back(p);
    }
    return out;
  }

  std::map<UINT_PTR, UINT> timers;
  std::vector<std::pair<UINT, WPARAM>> own;
  std::vector<Post> posts;
  bool trayShown = false;

private:
  template <class F>
  void Note(F note) {
    std::lock_guard lock(mutex_);
    note();
  }
  std::mutex mutex_;
};

class FixedForeground final : public ForegroundProgram {
public:
  std::string ExecutableInFront() override { return executable; }
  std::string executable;
};

class MonitorCoreTest : public ::testing::Test {
protected:
  MonitorCoreTest() {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) oldRuntime_ = old;
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  }
  ~MonitorCoreTest() override {
    if (oldRuntime_) {
      ::setenv("XDG_RUNTIME_DIR", oldRuntime_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }

  testing_files::TempDir dir;
  testing_files::TempDir runtime;
  std::optional<std::string> oldRuntime_;
  sys::ManualClock clock;
  input::RecordingInputInjector keys{clock};
  input::RecordingInputInjector macroKeys{clock};
  sys::RegistryStore registry{dir / "registry"};
  pointer::RecordingPointerDevice pointerDevice;
  pointer::PointerSettings pointer{registry, pointerDevice};
  brennic_test::FakeBridge bridge;
  brennic_test::RecordingStarter programs;
  FixedForeground front;
  RecordingHost host;
  MonitorSetup setup{
      .paths = {dir.Path(), dir.Path()},
      .bridge = bridge,
      .clock = clock,
      .keys = keys,
      .macroKeys = macroKeys,
      .registry = registry,
      .pointer = pointer,
      .programs = programs,
      .firmware = [] { return std::optional<FirmwareBytes>(); },
      .foreground = &front,
  };
};

TEST_F(MonitorCoreTest, TheForegroundTimerAsksTheFaceAndSwitchesTheMouseOnce) {
  std::filesystem::create_directory(dir / "config");
  ASSERT_TRUE(sys::WriteProfileString(dir / "config" / "Default2.gmp", "Setting", "GameFile", "C:\\Games\\game.exe"));
  Monitor core(setup, host);
  std::string error;
  ASSERT_TRUE(core.Start(nullptr, &error)) << error;
  EXPECT_EQ(host.timers[kForegroundTimer], 2000u);
  EXPECT_TRUE(host.trayShown);

  for (const char* executable : {"", "other.exe"}) {
    front.executable = executable;
    core.OnTimer(kForegroundTimer);
    EXPECT_EQ(core.Settings().currentProfile, 0) << executable;
  }
  EXPECT_TRUE(host.PostsTo(kToolWindowTitle).empty());

  front.executable = "game.exe";
  core.OnTimer(kForegroundTimer);
  core.OnTimer(kForegroundTimer);  // already current
  EXPECT_EQ(core.Settings().currentProfile, 2);
  EXPECT_EQ(host.PostsTo(kToolWindowTitle), (std::vector<RecordingHost::Post>{{kToolWindowTitle, UM_CFG_PROFILE_CHANGED}}));

  core.Stop();  // the job thread ends after the jobs queued
  EXPECT_EQ(bridge.MouseState().currentProfile, 2);
  EXPECT_EQ(host.own, (std::vector<std::pair<UINT, WPARAM>>{
                          {Monitor::kJobReportMessage, static_cast<WPARAM>(JobReport::kShowProfile)}}));
}

}  // namespace
