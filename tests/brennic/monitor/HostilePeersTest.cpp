// The monitor against programs that do not play by the rules: a settings block cut short, a
// settings mutex kept for ever, messages that only the bridge or the monitor itself may send.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <thread>

#include "brennic/common/MonitorMessages.h"
#include "tests/brennic/monitor/MonitorFixture.h"

namespace brennic_test {
namespace {

using namespace brennic;
using namespace std::chrono_literals;

// Another program that takes the settings mutex by the convention: a write lock on byte 1 of
// its file, byte 2 set while it is held.
bool TakeSettingsMutex(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 1;
  lock.l_len = 1;
  const std::uint8_t one = 1;
  return fd >= 0 && ::fcntl(fd, F_SETLKW, &lock) == 0 && ::pwrite(fd, &one, 1, 2) == 1;
}

bool SameBlock(const SettingsBlock& a, const SettingsBlock& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(MonitorTest, ASharedBlockCutShortIsRefusedWithoutASignal) {
  Start();
  const std::filesystem::path file = runtime.Path() / "platform-objects" / kSharedSettingsName;
  for (const off_t size : {off_t{0}, off_t{10}, off_t{sizeof(SettingsBlock) - 1}}) {
    SCOPED_TRACE(size);
    const SettingsBlock before = monitor->Settings();
    // The tool asks for a reload of a block another program cut short.
    ASSERT_EQ(::truncate(file.c_str(), size), 0);
    ToolPosts(UM_RELOAD_SETTING);
    EXPECT_TRUE(SameBlock(monitor->Settings(), before));
    // A profile switch by the mouse writes the block out: refused once, whole again after.
    ASSERT_EQ(::truncate(file.c_str(), size), 0);
    EXPECT_FALSE(monitor->CopyOut());
    EXPECT_EQ(std::filesystem::file_size(file), sizeof(SettingsBlock));
    Event(0x3000, 2);
    EXPECT_EQ(SharedBlock().currentProfile, 1);
    Event(0x3000, 1);
  }
}

TEST_F(MonitorTest, APeerKeepingTheSettingsMutexCostsOneBoundedWaitAndTheExitStillEnds) {
  Start();
  const std::filesystem::path mutexFile = runtime.Path() / "platform-objects" / kSettingsMutexName;
  testing_files::HeldByAnotherProcess holder([&] { return TakeSettingsMutex(mutexFile); });
  ASSERT_TRUE(holder.Holding());
  // The copy gives up. On a thread of its own, so a wait without end fails the test here.
  std::packaged_task<bool()> copy([&] { return monitor->CopyIn(); });
  std::future<bool> copied = copy.get_future();
  std::thread(std::move(copy)).detach();
  ASSERT_EQ(copied.wait_for(10s), std::future_status::ready) << "the copy still waits for the mutex";
  EXPECT_FALSE(copied.get());

  // A flood of reloads behind the stuck peer, then the tray's exit: the monitor ends.
  const HWND window = monitor->m_hWnd;
  for (int i = 0; i < 1000; ++i) ToolPosts(UM_RELOAD_SETTING, false);
  ASSERT_TRUE(monitor->PostMessage(WM_COMMAND, ID_MONITOR_EXIT));
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); }));
}

TEST_F(MonitorTest, OtherProgramsAreHeardOnlyForWhatTheyMaySend) {
  Start();
  const HWND stranger = backend->AddForeignWindow({"Other", "notes", {0, 0, 5, 5}, nullptr, 0, 77});
  int reloads = 0;
  // The tool's block with a mark of its own, so a reload shows.
  const auto toolWritesAMark = [&] {
    SettingsBlock block = monitor->Settings();
    block.profiles[0].DbleClickSpeed = 600 + ++reloads;
    ToolWritesBlock(block);
  };
  const auto reloaded = [&] { return monitor->Settings().profiles[0].DbleClickSpeed == 600 + reloads; };
  const auto applyDone = [&] {
    const auto posts = PostsTo(tool);
    return std::find(posts.begin(), posts.end(), Post{UM_CFG_APPLY_DONE, 0, 0}) != posts.end();
  };
  struct Case {
    const char* what;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    HWND sender;
    bool taken;
    std::function<bool()> acted;
    std::function<void()> before = nullptr;
  };
  const Case cases[] = {
      {"a profile switch as the bridge sends it", UM_DEVICE_EVENT, 0x3000, 2, tool, false,
       [&] { return monitor->Settings().currentProfile == 1; }},
      {"a removal as the bridge sends it", UM_DEVICE_PRESENCE, 0, 0, nullptr, false,
       [&] { return !monitor->TrayIconShown(); }},
      {"the tool's apply", UM_APPLY_ALL_SETTING, 0, 0, tool, true, applyDone},
      {"an apply naming another program as sender", UM_APPLY_ALL_SETTING, 0, 0, stranger, false, applyDone},
      {"the tool's reload, naming no sender", UM_RELOAD_SETTING, 0, 0, nullptr, true, reloaded, toolWritesAMark},
      {"a reload naming another program", UM_RELOAD_SETTING, 0, 0, stranger, false, reloaded, toolWritesAMark},
      {"a second monitor's request to open the tool", WM_COMMAND, ID_CUSTOMIZER, 0, nullptr, true,
       [&] { return backend->ForegroundWindow() == std::optional<HWND>(tool); }},
      {"the tray's exit", WM_COMMAND, ID_MONITOR_EXIT, 0, tool, false, [&] { return !monitor->m_hWnd; }},
      {"a close request", WM_CLOSE, 0, 0, tool, false, [&] { return !monitor->m_hWnd; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) c.before();
    ClearPosts();
    backend->SetForeground(std::nullopt);
    EXPECT_EQ(desktop->ForeignPosted(monitor->m_hWnd, c.msg, c.wParam, c.lParam, c.sender), c.taken);
    if (c.taken) {
      EXPECT_TRUE(PumpUntil(c.acted));
    } else {
      PumpFor(300);  // long enough for the job thread's answer to an apply
      EXPECT_FALSE(c.acted());
    }
  }
  // Without the tool running, a reload naming no sender is not the tool's.
  toolWritesAMark();
  backend->RemoveForeignWindow(tool);
  EXPECT_FALSE(desktop->ForeignPosted(monitor->m_hWnd, UM_RELOAD_SETTING, 0, 0));
}

}  // namespace
}  // namespace brennic_test
