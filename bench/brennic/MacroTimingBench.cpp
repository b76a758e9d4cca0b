// How closely the macro player keeps a macro's timing on the real clock: a 40-step macro with
// 10 ms pauses, played into a recording injector on a thread set up the way MacroThread is;
// per step the distance between the pause it got (from the previous injection to its own) and
// the pause the macro asks for. Reported as the median and the 99th percentile over every
// step of every run.
//
// Four cases: the machine as it is, or loaded with kBurners busy processes (one per core of a
// two-core build machine, as a `-j2` build keeps them, but the same load on every run); and
// the player's thread with normal scheduling, or real-time as MacroThread asks for it (a case
// whose real-time request is refused is skipped with the reason). Targets for the 99th
// percentile under load: under 1 ms with real-time scheduling, under 2 ms without.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "brennic/actions/MacroPlayer.h"
#include "brennic/actions/MacroThread.h"
#include "platform/sys/Clock.h"
#include "platform/sys/RealtimeThread.h"
#include "platform/input/RecordingInputInjector.h"

namespace {

constexpr int kSteps = 40;
constexpr int kPauseMs = 10;
constexpr int kBurners = 2;

// Processes that only spin, for as long as the object lives (and no longer than the bench).
class CpuBurners {
public:
  explicit CpuBurners(int count) {
    for (int i = 0; i < count; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        volatile unsigned long spins = 0;
        for (;;) spins = spins + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~CpuBurners() {
    for (pid_t pid : pids_) ::kill(pid, SIGKILL);
    for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }

private:
  std::vector<pid_t> pids_;
};

brennic::ButtonRecord FortyStepMacro() {
  brennic::ButtonRecord record{};
  record.type = brennic::kFunctionMacro;
  record.repeatCount = 1;
  record.eventCount = kSteps;
  for (int i = 0; i < kSteps; ++i) {
    record.events[i] = {static_cast<std::uint8_t>(4 + (i / 2) % 20), static_cast<std::uint8_t>(i % 2 == 0 ? 1 : 2),
                        kPauseMs};
  }
  return record;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

void BM_MacroStepTiming(benchmark::State& state) {
  const bool loaded = state.range(0) != 0;
  const bool realtime = state.range(1) != 0;
  sys::SteadyClock clock;
  input::RecordingInputInjector injector(clock);
  brennic::MacroPlayer player(clock, injector);
  const brennic::ButtonRecord macro = FortyStepMacro();
  std::vector<double> errorsMs;
  std::string refused;

  // The player's thread, set up as MacroThread's; it plays when told and ends with the bench.
  std::mutex mutex;
  std::condition_variable wake;
  int asked = 0, played = 0;
  bool done = false;
  std::thread thread([&] {
    (void)sys::UsePreciseTiming();
    if (realtime) {
      const sys::RealtimeOutcome outcome = sys::MakeThreadRealtime(brennic::kMacroRealtimePriority);
      if (outcome.grant == sys::RealtimeGrant::kRefused) refused = outcome.how;
    }
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return done || asked > played; });
      if (done) return;
      lock.unlock();
      player.Play();
      lock.lock();
      ++played;
      wake.notify_all();
    }
  });
  auto playOnce = [&] {
    std::unique_lock lock(mutex);
    ++asked;
    wake.notify_all();
    wake.wait(lock, [&] { return played == asked; });
  };
  auto endThread = [&] {
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    wake.notify_all();
    thread.join();
  };

  CpuBurners burners(loaded ? kBurners : 0);
  for (auto _ : state) {
    injector.Clear();
    injector.Reserve(kSteps);
    if (player.StartOrStop(macro) != brennic::MacroPlayer::Request::kPlay) {
      endThread();
      state.SkipWithError("the player did not start");
      return;
    }
    playOnce();
    if (!refused.empty()) {
      endThread();
      state.SkipWithError(("real-time scheduling refused: " + refused).c_str());
      return;
    }
    const auto inputs = injector.Inputs();
    for (std::size_t i = 1; i < inputs.size(); ++i) {
      const sys::Duration pause = inputs[i].at - inputs[i - 1].at;
      const double error = std::chrono::duration<double, std::milli>(pause - sys::Millis(kPauseMs)).count();
      errorsMs.push_back(error < 0 ? -error : error);
    }
  }
  endThread();
  if (errorsMs.empty()) return;
  state.counters["median_ms"] = Percentile(errorsMs, 0.5);
  state.counters["p99_ms"] = Percentile(errorsMs, 0.99);
  state.counters["max_ms"] = Percentile(errorsMs, 1.0);
  state.counters["steps"] = static_cast<double>(errorsMs.size());
}
BENCHMARK(BM_MacroStepTiming)
    ->ArgNames({"loaded", "realtime"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(25)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
