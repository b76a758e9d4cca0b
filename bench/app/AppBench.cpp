// The configuration window's costs: one full repaint with the key page shown; the time from
// starting `quillon --simulate --headless` to its first frame, with its peak memory; and the
// CPU it uses while both simulated devices are present and nothing happens for a minute.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Desktop.h"
#include "quillon/app/QuillonDlg.h"
#include "quillon/ctl/SimFirmware.h"
#include "quillon/res/Dialogs.h"
#include "sim/TxRxBackend.h"

namespace {

// The main window on the simulated devices, found and read, key page shown.
struct Window {
  sys::ManualClock deviceClock;
  std::unique_ptr<ui::Desktop> desktop;
  std::unique_ptr<sim::TxRxBackend> devices;
  std::unique_ptr<app::CQuillonDlg> dialog;

  Window() {
    desktop = std::make_unique<ui::Desktop>(std::make_unique<headless::HeadlessBackend>());
    res::RegisterResources(desktop->Resources());
    const sim::TxRxFirmware firmware = device::SimulatedFirmware();
    devices = std::make_unique<sim::TxRxBackend>(firmware, sim::DefaultTxRxState(firmware.defaults));
    dialog = std::make_unique<app::CQuillonDlg>(app::WatchSetup{*devices, deviceClock, nullptr, 0, 0, 0});
    dialog->placeAt = CPoint(0, 0);
    dialog->Create(res::kMainDialogId, nullptr);
    desktop->RunLoopUntil([&] { return dialog->WorkerIdle(); });
    desktop->PumpPending();
  }
  ~Window() {
    dialog->Close(IDCANCEL);
    dialog.reset();
  }
};

void BM_FullRepaintWithKeyPage(benchmark::State& state) {
  Window w;
  if (!w.dialog->TxPresent() || !w.dialog->KeyPage().IsWindowVisible()) state.SkipWithError("window not ready");
  for (auto _ : state) {
    w.dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
  }
}
BENCHMARK(BM_FullRepaintWithKeyPage)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same with one of the pages of translucent panels shown: 1001 advanced, 1002 system,
// 1003 sensitivity (its skin part, five panels, four sliders and seven check boxes).
void BM_FullRepaintWithSettingPage(benchmark::State& state) {
  Window w;
  const int button = static_cast<int>(state.range(0));
  w.dialog->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                        reinterpret_cast<LPARAM>(w.dialog->GetDlgItem(button)->m_hWnd));
  w.desktop->PumpPending();
  for (auto _ : state) {
    w.dialog->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
  }
}
BENCHMARK(BM_FullRepaintWithSettingPage)
    ->Arg(1001)
    ->Arg(1002)
    ->Arg(1003)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

struct Run {
  double wallMs = 0;
  double cpuMs = 0;
  double peakMiB = 0;
  int status = -1;
};

// Runs quillon with `args`, its output thrown away, and measures it.
Run RunQuillon(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(QUILLON_PROGRAM)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    ::execv(QUILLON_PROGRAM, argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Run r;
  r.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  r.cpuMs =
      (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  r.peakMiB = usage.ru_maxrss / 1024.0;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// --exit-after=0 ends the run right after the first frame has been painted: the time is from
// the process start to its end, with the first frame in between.
void BM_StartToFirstFrame(benchmark::State& state) {
  Run last;
  for (auto _ : state) {
    last = RunQuillon({"--simulate", "--headless", "--exit-after=0"});
    if (last.status != 0) state.SkipWithError("quillon failed");
    state.SetIterationTime(last.wallMs / 1e3);
  }
  state.counters["peak_MiB"] = last.peakMiB;
}
BENCHMARK(BM_StartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The CPU of a 65 s run less that of a 5 s run: one idle minute with both devices present,
// their battery, icon and profile timers running.
void BM_IdleMinuteCpu(benchmark::State& state) {
  for (auto _ : state) {
    const Run shortRun = RunQuillon({"--simulate", "--headless", "--exit-after=5000"});
    const Run longRun = RunQuillon({"--simulate", "--headless", "--exit-after=65000"});
    if (shortRun.status != 0 || longRun.status != 0) state.SkipWithError("quillon failed");
    const double idleCpuMs = longRun.cpuMs - shortRun.cpuMs;
    state.counters["cpu_percent_of_a_core"] = idleCpuMs / 60000.0 * 100.0;
    state.counters["idle_cpu_ms"] = idleCpuMs;
  }
}
BENCHMARK(BM_IdleMinuteCpu)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
