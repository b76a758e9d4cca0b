// The monitor at rest on each desktop that tells the program in front (tests/desktops starts
// them): KWin (our script), GNOME Shell (our extension), sway (its IPC), a wlroots compositor
// heard through its list of windows, and X11 (asked at each tick, for comparison). The mouse
// is read and a program is in front; then nothing happens for 20 s, over which it measures
//  - idle_cpu_percent: the monitor's CPU time, in % of one core;
//  - window_wakeups_per_s: its window thread's wake-ups (context switches): the 2000 ms
//    foreground timer alone would be 0.5;
//  - other_wakeups_per_s: those of every other thread (the desktop's listener, the tray, the
//    device jobs, the macro player), which should be 0 while no window changes.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "tests/desktops/Desktops.h"

namespace {

using namespace desktoptest;
using namespace std::chrono_literals;

constexpr auto kIdle = 20s;

// The context switches of each thread of a process, by thread id.
std::map<int, long long> SwitchesByThread(pid_t pid) {
  std::map<int, long long> switches;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "status");
    long long total = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.find("ctxt_switches:") != std::string::npos) total += std::stoll(line.substr(line.find(':') + 1));
    }
    switches[std::stoi(task.path().filename().string())] = total;
  }
  return switches;
}

// User and system time of a process, in clock ticks.
long long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string f;
  long long ticks = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14 || i == 15) ticks += std::stoll(f);
  }
  return ticks;
}

enum class Kind { kKWin, kGnomeShell, kSwayIpc, kToplevels, kX11 };

std::unique_ptr<Desktop> Start(Kind kind, const DesktopFolder& folder, std::string* why) {
  switch (kind) {
    case Kind::kKWin: return StartKWin(folder, why);
    case Kind::kGnomeShell: return StartGnomeShell(folder, why);
    case Kind::kSwayIpc: return StartSway(folder, SwayHeard::kIpc, why);
    case Kind::kToplevels: return StartSway(folder, SwayHeard::kToplevels, why);
    case Kind::kX11: return StartOpenbox(folder, why);
  }
  return nullptr;
}

void IdleOnDesktop(benchmark::State& state, Kind kind) {
  DesktopFolder folder;
  std::string why;
  const std::unique_ptr<Desktop> desktop = Start(kind, folder, &why);
  if (!desktop) {
    state.SkipWithError(why.c_str());
    return;
  }
  MonitorFolder monitor(folder.Dir() / "monitor", desktop->NativeGameFile());
  monitor.Start(desktop->MonitorEnvironment());
  if (!WaitFor([&] { return monitor.Said().find("the mouse's settings are read") != std::string::npos; }, 90s)) {
    state.SkipWithError("the monitor did not read the mouse");
    return;
  }
  // A program of the desktop in front, as a user's would be.
  const std::string program = desktop->Wayland() ? "/usr/bin/weston-terminal" : "/usr/bin/xmessage";
  Child front(program,
              desktop->Wayland() ? std::vector<std::string>{program} : std::vector<std::string>{program, "idle"},
              DesktopFolder::Environment(desktop->ClientEnvironment()), folder.Dir() / "front.out");
  if (!WaitFor([&] { return monitor.MouseProfile() == (desktop->Wayland() ? 2 : 1); })) {
    state.SkipWithError("the program in front was not told");
    return;
  }
  std::this_thread::sleep_for(1s);  // what the change set going has settled
  const pid_t pid = monitor.Process().Pid();
  double cpu = 0, window = 0, others = 0;
  for (auto _ : state) {
    const auto before = SwitchesByThread(pid);
    const long long ticksBefore = CpuTicks(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kIdle);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto after = SwitchesByThread(pid);
    cpu =
        100.0 * static_cast<double>(CpuTicks(pid) - ticksBefore) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
    long long windowSwitches = 0, otherSwitches = 0;
    for (const auto& [tid, count] : after) {
      const auto was = before.find(tid);
      const long long woke = count - (was == before.end() ? 0 : was->second);
      (tid == pid ? windowSwitches : otherSwitches) += woke;
    }
    window = static_cast<double>(windowSwitches) / seconds;
    others = static_cast<double>(otherSwitches) / seconds;
  }
  state.counters["idle_cpu_percent"] = cpu;
  state.counters["window_wakeups_per_s"] = window;
  state.counters["other_wakeups_per_s"] = others;
}

void BM_IdleOnKWin(benchmark::State& state) { IdleOnDesktop(state, Kind::kKWin); }
void BM_IdleOnGnomeShell(benchmark::State& state) { IdleOnDesktop(state, Kind::kGnomeShell); }
void BM_IdleOnSwayIpc(benchmark::State& state) { IdleOnDesktop(state, Kind::kSwayIpc); }
void BM_IdleOnWlrootsWindowList(benchmark::State& state) { IdleOnDesktop(state, Kind::kToplevels); }
void BM_IdleOnX11(benchmark::State& state) { IdleOnDesktop(state, Kind::kX11); }
BENCHMARK(BM_IdleOnKWin)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleOnGnomeShell)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleOnSwayIpc)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleOnWlrootsWindowList)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleOnX11)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
