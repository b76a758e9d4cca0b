// The window layer's costs on a real display (a private Xvfb started here):
//  - wake-ups per second of a program that shows a window and has no timer: its window thread
//    should sleep (0), headless and on X11;
//  - the time from starting the configuration window (`quillon --simulate`) to its first frame
//    on the screen, and its peak memory once the user has visited all four pages, next to the
//    same figures of a window-based mouse tool a Linux user would pick instead (Debian's
//    solaar, settled), in the same run on the same server, with the ratios. Without solaar
//    installed, its figures are skipped with a line;
//  - the same two figures of the configuration window on a screen the desktop scales by 2
//    (the server's resources say Xft.dpi 192), where it is drawn at 2000 x 1500.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Wnd.h"
#include "platform/x11/X11Backend.h"
#include "tests/platform/x11/XServer.h"

#include <X11/extensions/XTest.h>

namespace {

using Clock = std::chrono::steady_clock;

// The context switches of one thread of this process: each is a wake-up or a preemption.
long Switches(pid_t tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  long total = 0;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      total += std::stol(line.substr(line.find(':') + 1));
  }
  return total;
}

long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// A window thread that shows one window and then waits in its message loop.
void IdleWakeups(benchmark::State& state, bool x11) {
  std::unique_ptr<xtest::XServer> server;
  if (x11) {
    server = std::make_unique<xtest::XServer>();
    if (!server->Running()) {
      state.SkipWithError("Xvfb is not installed");
      return;
    }
  }
  for (auto _ : state) {
    std::atomic<pid_t> tid{0};
    std::atomic<DWORD> threadId{0};
    std::thread ui([&] {
      std::unique_ptr<ui::Backend> backend;
      if (x11) backend = x11::X11Backend::Open(server->Name().c_str());
      if (!backend) backend = std::make_unique<headless::HeadlessBackend>();
      ui::Desktop desktop(std::move(backend));
      CWnd w;
      w.CreateEx(0, "", "idle", WS_POPUP | WS_VISIBLE, CRect(10, 10, 210, 110), nullptr, 0);
      desktop.PumpPending();
      threadId = ui::GetCurrentThreadId();
      tid = static_cast<pid_t>(syscall(SYS_gettid));
      MSG m;
      while (desktop.GetMessage(&m, nullptr)) desktop.DispatchMessage(m);
      w.DestroyWindow();
    });
    while (!tid) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the first frame is out
    long before = Switches(tid);
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    long after = Switches(tid);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::PostThreadMessage(threadId, WM_QUIT, 0, 0);
    ui.join();
    state.counters["wakeups_per_s"] = static_cast<double>(after - before) / seconds;
  }
}
void BM_IdleWakeupsHeadless(benchmark::State& state) { IdleWakeups(state, false); }
void BM_IdleWakeupsX11(benchmark::State& state) { IdleWakeups(state, true); }
BENCHMARK(BM_IdleWakeupsHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleWakeupsX11)->Iterations(1)->Unit(benchmark::kMillisecond);

struct Start {
  double firstFrameMs = 0;
  double peakMiB = 0;
  bool ok = false;
};

// What the user does once the first frame is out: clicks at window pixels, each after a pause.
struct Visit {
  std::chrono::milliseconds pause;
  CPoint at;
};

// Starts a program on the server, waits for its window titled `title` to show its first
// frame (a pixel at `probe` inside it is no longer the black of the empty root), plays
// `visits`, then reads its peak memory once it has settled.
Start StartProgram(xtest::XServer& server, const std::vector<std::string>& argv, const std::string& title,
                   std::function<CPoint(CSize)> probe, const std::vector<Visit>& visits = {}) {
  Display* dpy = XOpenDisplay(server.Name().c_str());
  Start s;
  if (!dpy) return s;
  auto t0 = Clock::now();
  pid_t pid = server.Start(argv);
  if (pid <= 0) {
    XCloseDisplay(dpy);
    return s;
  }
  Window found = 0;
  s.ok = xtest::XServer::WaitFor(
      [&] {
        if (!found) {
          Window root, parent, *kids = nullptr;
          unsigned n = 0;
          XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n);
          for (unsigned i = 0; i < n && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes a;
            if (XFetchName(dpy, kids[i], &name) && name && title == name && XGetWindowAttributes(dpy, kids[i], &a) &&
                a.map_state == IsViewable)
              found = kids[i];
            if (name) XFree(name);
          }
          if (kids) XFree(kids);
          if (!found) return false;
        }
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, found, &a)) return false;
        CPoint p = probe({a.width, a.height});
        int x, y;
        Window child;
        XTranslateCoordinates(dpy, found, DefaultRootWindow(dpy), p.x, p.y, &x, &y, &child);
        XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
        bool painted = image && (XGetPixel(image, 0, 0) & 0xFFFFFF) != 0;
        if (image) XDestroyImage(image);
        return painted;
      },
      std::chrono::seconds(30), nullptr, std::chrono::milliseconds(1));
  s.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  for (const Visit& v : visits) {
    std::this_thread::sleep_for(v.pause);
    int x, y;
    Window child;
    XTranslateCoordinates(dpy, found, DefaultRootWindow(dpy), v.at.x, v.at.y, &x, &y, &child);
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XFlush(dpy);
  }
  // Settled: what it holds once it has started, devices read and all.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  s.peakMiB = static_cast<double>(PeakKiB(pid)) / 1024.0;
  server.Stop(pid);
  XCloseDisplay(dpy);
  return s;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A point of the skin's title tab, at any scale: painted as soon as the first frame is out.
CPoint kTitleTab(CSize window) { return CPoint(window.cx / 2, window.cy * 15 / 750); }

// The page buttons wake once the simulated devices are read (about three seconds); then
// 系统设置, 高级设置, 灵敏度设置 and back to 按键设置, at the window's pixels of that scale.
std::vector<Visit> PageVisits(int scale) {
  using std::chrono::milliseconds;
  std::vector<Visit> pages = {{milliseconds(4000), {430, 250}},
                              {milliseconds(500), {550, 250}},
                              {milliseconds(500), {670, 250}},
                              {milliseconds(500), {310, 250}}};
  for (Visit& v : pages) v.at = {v.at.x * scale, v.at.y * scale};
  return pages;
}

void BM_ConfigurationWindowStart(benchmark::State& state) {
  xtest::XServer server;
  if (!server.Running()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  const bool peer = xtest::XServer::Installed("solaar");
  if (!peer) std::printf("peer: solaar is not installed; its figures and the ratios are skipped\n");
  auto dir = std::filesystem::temp_directory_path() / ("bench-x11-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<double> ourMs, ourMiB, peerMs, peerMiB;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      std::filesystem::remove(dir / "devices.state");
      const std::vector<Visit> pages = PageVisits(1);
      Start q = StartProgram(server, {QUILLON_PROGRAM, "--simulate=" + (dir / "devices.state").string()}, "Qiullon",
                             kTitleTab, pages);
      if (q.ok) {
        ourMs.push_back(q.firstFrameMs);
        ourMiB.push_back(q.peakMiB);
      }
      if (peer) {
        Start p = StartProgram(server, {"solaar", "--window=show"}, "solaar",
                               [](CSize size) { return CPoint(size.cx / 2, size.cy / 2); });
        if (p.ok) {
          peerMs.push_back(p.firstFrameMs);
          peerMiB.push_back(p.peakMiB);
        }
      }
    }
  }
  std::filesystem::remove_all(dir);
  if (ourMs.empty()) {
    state.SkipWithError("the configuration window did not show");
    return;
  }
  state.counters["first_frame_ms"] = Median(ourMs);
  state.counters["peak_MiB"] = Median(ourMiB);
  if (!peerMs.empty()) {
    state.counters["solaar_first_frame_ms"] = Median(peerMs);
    state.counters["solaar_peak_MiB"] = Median(peerMiB);
    state.counters["ratio_first_frame"] = Median(ourMs) / Median(peerMs);
    state.counters["ratio_peak_memory"] = Median(ourMiB) / Median(peerMiB);
  }
}
BENCHMARK(BM_ConfigurationWindowStart)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same start and visits on a screen of 1920 x 1080 logical pixels that the desktop scales
// by 2, beside the figures at scale 1.
void BM_ConfigurationWindowStartAtScale2(benchmark::State& state) {
  xtest::XServer server(3840, 2160);
  if (!server.Running() || !server.SetResources("Xft.dpi:\t192\n")) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  auto dir = std::filesystem::temp_directory_path() / ("bench-x11-scale2-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<double> ms, mib;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      std::filesystem::remove(dir / "devices.state");
      Start q = StartProgram(server, {QUILLON_PROGRAM, "--simulate=" + (dir / "devices.state").string()}, "Qiullon",
                             kTitleTab, PageVisits(2));
      if (q.ok) {
        ms.push_back(q.firstFrameMs);
        mib.push_back(q.peakMiB);
      }
    }
  }
  std::filesystem::remove_all(dir);
  if (ms.empty()) {
    state.SkipWithError("the configuration window did not show");
    return;
  }
  state.counters["first_frame_ms"] = Median(ms);
  state.counters["peak_MiB"] = Median(mib);
}
BENCHMARK(BM_ConfigurationWindowStartAtScale2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
