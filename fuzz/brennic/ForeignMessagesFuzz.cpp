// Messages from other programs reach the monitor's window through one door. Any sequence of
// posted messages (number, wParam, lParam, the sender it names) and WM_COPYDATA records is
// taken or refused by the monitor's list and handled without harm; the monitor never ends
// because another program asked it to.
//
// Input: records of 13 bytes: kind, then message, wParam and lParam as 4 bytes each
// (little-endian), then for a WM_COPYDATA record its length byte and that many bytes. Kind % 4:
// 0 names no sender, 1 the configuration tool, 2 another program; 3 is WM_COPYDATA.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "brennic/common/MonitorMessages.h"
#include "brennic/monitor/MonitorWnd.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/input/RecordingInputInjector.h"
#include "platform/pointer/RecordingPointerDevice.h"
#include "platform/ui/Desktop.h"
#include "tests/brennic/monitor/MonitorFakes.h"

namespace {

// One monitor for the whole run, in a private folder, on the headless backend beside a tool's,
// a display's and a stranger's window.
struct Monitor {
  // A private folder for the monitor's files and named objects.
  static std::filesystem::path MakeFolder() {
    static char pattern[] = "/tmp/brennic-fuzz.XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    ::setenv("XDG_RUNTIME_DIR", pattern, 1);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(pattern, ignored);
    });
    return pattern;
  }

  Monitor() {
    auto owned = std::make_unique<headless::HeadlessBackend>();
    backend = owned.get();
    desktop = std::make_unique<ui::Desktop>(std::move(owned), timerClock);
    tool = backend->AddForeignWindow({"CorvaneClass", brennic::kToolWindowTitle, {0, 0, 10, 10}, nullptr, 0, 2});
    backend->AddForeignWindow({"OsdClass", brennic::kDisplayWindowTitle, {0, 0, 10, 10}, nullptr, 0, 3});
    stranger = backend->AddForeignWindow({"Other", "notes", {0, 0, 10, 10}, nullptr, 0, 4});
    window = std::make_unique<brennic::CMonitorWnd>(setup);
    if (!window->CreateMonitorWindow()) std::abort();
    desktop->PumpPending();
  }

  std::filesystem::path folder = MakeFolder();
  sys::ManualClock clock;
  sys::ManualClock timerClock;  // never advanced: no timer fires
  headless::HeadlessBackend* backend = nullptr;
  std::unique_ptr<ui::Desktop> desktop;
  input::RecordingInputInjector keys{clock};
  input::RecordingInputInjector macroKeys{clock};
  sys::RegistryStore registry{folder / "registry"};
  pointer::RecordingPointerDevice pointerDevice;
  pointer::PointerSettings pointer{registry, pointerDevice};
  brennic_test::FakeBridge bridge;
  brennic_test::RecordingStarter programs;
  brennic::MonitorSetup setup{
      .paths = {folder, folder},
      .bridge = bridge,
      .clock = clock,
      .keys = keys,
      .macroKeys = macroKeys,
      .registry = registry,
      .pointer = pointer,
      .programs = programs,
      .text = [](unsigned) { return std::string(); },
      .executableOf = [](DWORD) { return std::string(); },
      .trayIcon = gdi::Surface::Create(16, 16),
      .firmware = [] { return std::optional<brennic::FirmwareBytes>(); },
  };
  std::unique_ptr<brennic::CMonitorWnd> window;
  HWND tool = nullptr;
  HWND stranger = nullptr;
};

std::uint32_t Word(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Monitor* monitor = new Monitor;  // lives for the whole run
  constexpr std::size_t kRecord = 13;
  while (size >= kRecord) {
    const std::uint8_t kind = data[0] % 4;
    const UINT msg = Word(data + 1);
    const WPARAM wParam = Word(data + 5);
    const LPARAM lParam = static_cast<std::int32_t>(Word(data + 9));
    data += kRecord;
    size -= kRecord;
    if (kind == 3) {
      const std::size_t length = size ? std::min<std::size_t>(data[0], size - 1) : 0;
      std::string payload(reinterpret_cast<const char*>(data + (size ? 1 : 0)), length);
      COPYDATASTRUCT cds{wParam, static_cast<DWORD>(payload.size()), payload.empty() ? nullptr : payload.data()};
      (void)monitor->desktop->Sink().ForeignCopyData(monitor->window->m_hWnd, monitor->stranger, cds);
      data += size ? length + 1 : 0;
      size -= size ? length + 1 : 0;
    } else {
      const HWND sender = kind == 1 ? monitor->tool : kind == 2 ? monitor->stranger : nullptr;
      (void)monitor->desktop->Sink().ForeignPosted(monitor->window->m_hWnd, msg, wParam, lParam, sender);
    }
    monitor->desktop->PumpPending();
    if (!monitor->window->m_hWnd) std::abort();  // another program ended the monitor
  }
  return 0;
}
