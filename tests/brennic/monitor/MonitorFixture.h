#pragma once
// A monitor window on the headless backend with everything around it in a private folder: a
// simulated mouse behind a fake bridge, stand-ins for the configuration tool's and the
// display's windows, recording input injectors and a recording program starter. Timers run on
// their own manual clock, so the device jobs' waits (on the monitor's clock) never make a
// window timer due.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "brennic/monitor/MonitorWnd.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/input/RecordingInputInjector.h"
#include "platform/pointer/RecordingPointerDevice.h"
#include "platform/ui/Desktop.h"
#include "sim/FiveProfileMouse.h"
#include "tests/brennic/monitor/MonitorFakes.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace brennic_test {

// A message posted to another program's window: (message, wParam, lParam).
struct Post {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Post&) const = default;
};
void PrintTo(const Post& p, std::ostream* os);

class MonitorTest : public ::testing::Test {
protected:
  MonitorTest();
  // The monitor on another bridge than the fake one (the real library on the device bed); the
  // fake's `present` then only says whether Start() waits for the first full read.
  explicit MonitorTest(brennic::DeviceBridge& otherBridge);
  ~MonitorTest() override;

  // Creates the monitor's window; with the mouse present, lets its first full read finish.
  void Start();
  void Stop();
  void Pump() { desktop->PumpPending(); }
  // Pumps until `done` holds (`deadlineMs` at most, real time).
  bool PumpUntil(const std::function<bool()>& done, int deadlineMs = 5000);
  // Moves the window timers' clock on in steps of at most `step` ms, pumping after each.
  void AdvanceTimers(int ms, int step = 10);

  void Event(std::uint16_t eventClass, std::uint16_t value);
  // The configuration tool's side: writes `block` into the shared mapping under the settings
  // mutex, then sends `message`.
  void ToolWrites(const brennic::SettingsBlock& block, UINT message);
  void ToolWritesBlock(const brennic::SettingsBlock& block);
  // The tool posts `message` (wParam 0, lParam 0) from its window; then the window runs.
  void ToolPosts(UINT message, bool pump = true);
  // Lets the window run for `ms` of real time (for what must not happen).
  void PumpFor(int ms);
  brennic::SettingsBlock SharedBlock();
  // The working block changed through the tool's reload message.
  void Reconfigure(const std::function<void(brennic::SettingsBlock&)>& change);

  std::vector<Post> PostsTo(HWND target) const;
  void ClearPosts() { postsSeen_ = backend->ForeignPosts().size(); }
  std::optional<std::string> Ini(std::string_view section, std::string_view key) const;
  void WriteOsdSetting(int showProfile, int showMacro, std::uint16_t word1 = 0, std::uint16_t word2 = 0);
  std::vector<input::InjectedInput> Keys() const { return keys.Inputs(); }

  testing_files::TempDir dir;
  testing_files::TempDir runtime;
  std::string oldRuntime_;
  bool hadRuntime_ = false;
  sys::ManualClock clock;       // the monitor's: pauses, macros, device jobs
  sys::ManualClock timerClock;  // the window timers'
  headless::HeadlessBackend* backend = nullptr;
  std::unique_ptr<ui::Desktop> desktop;
  input::RecordingInputInjector keys{clock};
  input::RecordingInputInjector macroKeys{clock};
  sys::RegistryStore registry{dir / "registry"};
  pointer::RecordingPointerDevice pointerDevice;
  pointer::PointerSettings pointer{registry, pointerDevice};
  FakeBridge bridge;
  RecordingStarter programs;
  std::map<DWORD, std::string> executables;
  // The message boxes the monitor showed, each answered OK.
  std::vector<ui::MessageBoxRequest> boxes;
  brennic::MonitorSetup setup;
  std::unique_ptr<brennic::CMonitorWnd> monitor;
  HWND tool = nullptr;
  HWND display = nullptr;

private:
  std::size_t postsSeen_ = 0;
};

}  // namespace brennic_test
