/*
 * Builds the world the monitor's window runs in and drives it from the test's thread. The
 * constructor fills the setup from the fixture's members and makes the desktop; Start then creates
 * the window and lets the first device job finish, and Stop takes the window down again. Tests act
 * as the mouse, the tool or the passing of time through the helpers, which mostly end by pumping
 * messages. Effects are read back from the posts to foreign windows, the shared block and
 * config.ini.
 */
#include "tests/brennic/monitor/MonitorFixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "brennic/common/MonitorMessages.h"
#include "brennic/core/OsdLink.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/NamedObject.h"

namespace brennic_test {

using namespace brennic;

// GoogleTest finds this by its name and argument type, so a failed comparison of posts shows their
// numbers instead of raw bytes.
void PrintTo(const Post& p, std::ostream* os) {
  *os << "{" << p.message << ", " << p.wParam << ", " << p.lParam << "}";
}

MonitorTest::MonitorTest() : MonitorTest(bridge) {}

// Members are initialised in the order of their declaration, so setup has to stay declared after
// the folder, clocks, injectors, bridge and programs that its initializer uses.
MonitorTest::MonitorTest(DeviceBridge& otherBridge)
    : setup{
          .paths = {dir.Path(), dir.Path()},
          .bridge = otherBridge,
          .clock = clock,
          .keys = keys,
          .macroKeys = macroKeys,
          .registry = registry,
          .pointer = pointer,
          .programs = programs,
          .text =
              [](unsigned id) {
                // The placeholders let a test see what was filled in: with the tool missing, the
                // box reads "no Option in" and the folder.
                return id == kTextToolMissing ? std::string("no %1 in %2") : "text " + std::to_string(id);
              },
          .executableOf =
              [this](DWORD pid) {
                // Looked up at each call, so a test may fill executables after construction; an
                // unknown process gives an empty path.
                auto it = executables.find(pid);
                return it == executables.end() ? std::string() : it->second;
              },
          .trayIcon = {.icon = gdi::Surface::Create(16, 16)},
          .firmware = [] { return std::optional<FirmwareBytes>(); },
      } {
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  hadRuntime_ = old != nullptr;
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  if (old) oldRuntime_ = old;
  ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);

  // The desktop takes ownership; the raw pointer kept here is valid only as long as the desktop
  // lives.
  auto owned = std::make_unique<headless::HeadlessBackend>();
  backend = owned.get();
  desktop = std::make_unique<ui::Desktop>(std::move(owned), timerClock);
  desktop->Dialogs().SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
    boxes.push_back(r);
    return std::optional<int>(IDOK);
  });
  tool = backend->AddForeignWindow({"CorvaneClass", kToolWindowTitle, {0, 0, 400, 300}, nullptr, WS_VISIBLE, 5001});
  display = backend->AddForeignWindow({"OsdClass", kDisplayWindowTitle, {0, 0, 10, 10}, nullptr, 0, 5002});
}

MonitorTest::~MonitorTest() {
  // The monitor's window lives on the desktop, so it has to go first.
  Stop();
  desktop.reset();
  if (hadRuntime_) {
    ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
}

void MonitorTest::Start() {
  monitor = std::make_unique<CMonitorWnd>(setup);
  ASSERT_TRUE(monitor->CreateMonitorWindow()) << monitor->CreateError();
  Pump();
  if (bridge.present) {
    AdvanceTimers(200, 200);
    ASSERT_TRUE(PumpUntil([&] {
      const auto posts = PostsTo(tool);
      return std::find(posts.begin(), posts.end(), Post{UM_CFG_DEVICE_READ, 0, 0}) != posts.end();
    })) << "the first full read did not finish";
    // The tool hears of the read before the job tells the mouse that the host is there.
    ASSERT_TRUE(PumpUntil([&] { return !monitor->State().jobBusy.load(); })) << "the first job did not end";
  }
  // Start's own posts are dropped, so a test sees only what it causes itself.
  ClearPosts();
  keys.Clear();
}

void MonitorTest::Stop() {
  // May be called twice, as when a test stops the monitor and the destructor follows; a window
  // already destroyed is skipped.
  if (monitor && monitor->m_hWnd) monitor->DestroyWindow();
  monitor.reset();
}

bool MonitorTest::PumpUntil(const std::function<bool()>& done, int deadlineMs) {
  // Real time, because the manual clocks stand still unless a test advances them and could never
  // end the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
  while (std::chrono::steady_clock::now() < deadline) {
    Pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

void MonitorTest::AdvanceTimers(int ms, int step) {
  for (int passed = 0; passed < ms; passed += step) {
    // The last step is cut to what is left: 25 ms in steps of 10 advances 10, 10 and 5.
    timerClock.Advance(std::chrono::milliseconds(std::min(step, ms - passed)));
    Pump();
  }
}

void MonitorTest::Event(std::uint16_t eventClass, std::uint16_t value) {
  monitor->SendMessage(UM_DEVICE_EVENT, eventClass, value);
  Pump();
}

void MonitorTest::ToolWrites(const SettingsBlock& block, UINT message) {
  ToolWritesBlock(block);
  ToolPosts(message);
}

void MonitorTest::ToolWritesBlock(const SettingsBlock& block) {
  bool existed = false;
  auto mutex = sys::NamedMutex::Create(kSettingsMutexName, &existed, nullptr);
  auto mapping = sys::SharedMapping::Create(kSharedSettingsName, sizeof(SettingsBlock), &existed, nullptr);
  ASSERT_TRUE(mutex && mapping);
  // The tool holds the mutex on a thread of its own, as another program would.
  std::thread([&] {
    ASSERT_EQ(mutex->Wait(), sys::NamedMutex::WaitResult::kAcquired);
    ASSERT_TRUE(mapping->Write({reinterpret_cast<const std::uint8_t*>(&block), sizeof block}));
    mutex->Release();
  }).join();
}

// With pump false the message stays queued, so a test can act before the window handles it.
void MonitorTest::ToolPosts(UINT message, bool pump) {
  ASSERT_TRUE(desktop->Sink().ForeignPosted(monitor->m_hWnd, message, 0, 0, tool));
  if (pump) Pump();
}

void MonitorTest::PumpFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

SettingsBlock MonitorTest::SharedBlock() {
  bool existed = false;
  auto mapping = sys::SharedMapping::Create(kSharedSettingsName, sizeof(SettingsBlock), &existed, nullptr);
  SettingsBlock block{};
  if (mapping) {
    EXPECT_TRUE(mapping->Read({reinterpret_cast<std::uint8_t*>(&block), sizeof block}));
  }
  return block;
}

// Starts from the monitor's working block, so successive changes add up.
void MonitorTest::Reconfigure(const std::function<void(SettingsBlock&)>& change) {
  SettingsBlock block = monitor->Settings();
  change(block);
  ToolWrites(block, UM_RELOAD_SETTING);
}

std::vector<Post> MonitorTest::PostsTo(HWND target) const {
  std::vector<Post> out;
  // The backend's list is never emptied here; posts before postsSeen_ are passed over.
  const auto& all = backend->ForeignPosts();
  for (std::size_t i = postsSeen_; i < all.size(); ++i) {
    if (all[i].target == target) out.push_back({all[i].message, all[i].wParam, all[i].lParam});
  }
  return out;
}

std::optional<std::string> MonitorTest::Ini(std::string_view section, std::string_view key) const {
  return sys::IniFile::Load(dir / "config.ini").Get(section, key);
}

void MonitorTest::WriteOsdSetting(int showProfile, int showMacro, std::uint16_t word1, std::uint16_t word2) {
  // Zeroed first, so fields not set below are stored as zero.
  OsdSetting osd{};
  osd.showProfile = showProfile;
  osd.showMacro = showMacro;
  osd.displayWord1 = word1;
  osd.displayWord2 = word2;
  ASSERT_TRUE(sys::UpdateIniFile(dir / "config.ini", [&](sys::IniFile& ini) {
    ini.SetStruct(kOsdSettingSection, kOsdSettingKey,
                  std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&osd), sizeof osd));
  }));
}

}  // namespace brennic_test
