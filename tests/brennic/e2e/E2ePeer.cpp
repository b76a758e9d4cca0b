// The other programs of the monitor's end-to-end runs, on the same window layer over X11. Each
// prints one line per thing it receives, flushed at once, with the monotonic time in ns:
//   brennic-e2e-peer tool     the configuration tool: a window titled "Corvane"; prints the
//                             messages posted to it ("posted M W L"); on SIGUSR1 it changes
//                             button 6 of profile 1 to Shift+C in the shared block under the
//                             settings mutex, posts 1224 to the monitor and prints "applied";
//                             on SIGUSR2 it posts 1226 (reload) without touching the block and
//                             prints "reload posted"
//   brennic-e2e-peer display  the on-screen display: a hidden window titled
//                             "VX-2741_Gaming_Mouse_Normal_OSD"; prints what is posted to it
//   brennic-e2e-peer target   an ordinary program's window, shown: prints its keys
//                             ("key d|u VK NS") and horizontal wheel turns ("hwheel DELTA NS")
// Every mode prints "ready" once its window exists.

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "brennic/common/MonitorMessages.h"
#include "brennic/settings/SettingsBlock.h"
#include "platform/sys/NamedObject.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/WindowQuery.h"
#include "platform/ui/Wnd.h"
#include "platform/x11/X11Backend.h"

namespace {

std::atomic<bool> applyRequested{false};
std::atomic<bool> reloadRequested{false};

long long NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

bool ApplyChange() {
  using namespace brennic;
  bool existed = false;
  auto mutex = sys::NamedMutex::Create(kSettingsMutexName, &existed, nullptr);
  auto mapping = sys::SharedMapping::Create(kSharedSettingsName, sizeof(SettingsBlock), &existed, nullptr);
  if (!mutex || !mapping || mutex->Wait() != sys::NamedMutex::WaitResult::kAcquired) return false;
  SettingsBlock block;
  if (!mapping->Read({reinterpret_cast<std::uint8_t*>(&block), sizeof block})) {
    mutex->Release();
    return false;
  }
  ButtonRecord& b = block.profiles[0].buttons[5];
  b.type = kFunctionKey;
  b.eventCount = 1;
  b.events[0] = {6, 2, 0};
  block.buttonChanged[5] = 1;
  const bool written = mapping->Write({reinterpret_cast<const std::uint8_t*>(&block), sizeof block});
  mutex->Release();
  if (!written) return false;
  HWND monitor = ::FindWindow(nullptr, kMonitorWindowTitle);
  return monitor && ::PostMessage(monitor, UM_APPLY_ALL_SETTING, 0, 0);
}

class PeerWnd : public CWnd {
public:
  explicit PeerWnd(bool tool) : tool_(tool) {}
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const long long t = NowNs();
    switch (msg) {
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP:
        Say(std::string("key ") + (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN ? "d " : "u ") + std::to_string(wParam) +
            " " + std::to_string(t));
        return 0;
      case WM_MOUSEHWHEEL:
        Say("hwheel " + std::to_string(static_cast<short>(HIWORD(wParam))) + " " + std::to_string(t));
        return 0;
      case WM_TIMER:
        if (tool_ && applyRequested.exchange(false)) Say(ApplyChange() ? "applied" : "apply failed");
        if (tool_ && reloadRequested.exchange(false)) {
          HWND monitor = ::FindWindow(nullptr, brennic::kMonitorWindowTitle);
          Say(monitor && ::PostMessage(monitor, brennic::UM_RELOAD_SETTING, 0, 0) ? "reload posted" : "reload failed");
        }
        return 0;
      case WM_CLOSE: Say("posted 16 0 0"); return 0;  // stays, to see what comes next
      default: break;
    }
    if (msg >= WM_USER && msg < WM_APP) {
      Say("posted " + std::to_string(msg) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }

private:
  bool tool_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string mode = argv[1];
  auto backend = x11::X11Backend::Open();
  if (!backend) return 3;
  ui::Desktop desktop(std::move(backend));
  PeerWnd wnd(mode == "tool");
  if (mode == "tool") {
    signal(SIGUSR1, [](int) { applyRequested = true; });
    signal(SIGUSR2, [](int) { reloadRequested = true; });
    wnd.CreateEx(0, "CorvaneClass", brennic::kToolWindowTitle, WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0);
    wnd.SetTimer(1, 20);
  } else if (mode == "display") {
    wnd.CreateEx(0, "OsdClass", brennic::kDisplayWindowTitle, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
  } else if (mode == "target") {
    wnd.CreateEx(0, "E2ETarget", "E2E Target", WS_POPUP | WS_VISIBLE, CRect(200, 200, 900, 700), nullptr, 0);
    wnd.SetForegroundWindow();
  } else {
    return 2;
  }
  Say("ready");
  MSG m;
  while (::GetMessage(&m, nullptr, 0, 0)) ::DispatchMessage(&m);
  return 0;
}
