// How closely the macro player keeps a macro's timing on the real clock: a 40-step macro with
// 10 ms pauses, played into a recording injector on a thread set up the way MacroThread is;
// per step the distance between the pause it got (from the previous injection to its own) and
// the pause the macro asks for. Reported as the median and the 99th percentile over every
// step of every run (targets for the 99th percentile: under 1 ms on an idle machine, under
// 2 ms with a build running beside it).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "brennic/actions/MacroPlayer.h"
#include "platform/sys/Clock.h"
#include "platform/sys/RecordingInputInjector.h"

namespace {

constexpr int kSteps = 40;
constexpr int kPauseMs = 10;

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
  (void)sys::UsePreciseTiming();  // as MacroThread does
  sys::SteadyClock clock;
  sys::RecordingInputInjector injector(clock);
  brennic::MacroPlayer player(clock, injector);
  const brennic::ButtonRecord macro = FortyStepMacro();
  std::vector<double> errorsMs;

  for (auto _ : state) {
    injector.Clear();
    injector.Reserve(kSteps);
    if (player.StartOrStop(macro) != brennic::MacroPlayer::Request::kPlay) {
      state.SkipWithError("the player did not start");
      return;
    }
    player.Play();
    const auto inputs = injector.Inputs();
    for (std::size_t i = 1; i < inputs.size(); ++i) {
      const sys::Duration pause = inputs[i].at - inputs[i - 1].at;
      const double error = std::chrono::duration<double, std::milli>(pause - sys::Millis(kPauseMs)).count();
      errorsMs.push_back(error < 0 ? -error : error);
    }
  }
  if (errorsMs.empty()) return;
  state.counters["median_ms"] = Percentile(errorsMs, 0.5);
  state.counters["p99_ms"] = Percentile(errorsMs, 0.99);
  state.counters["max_ms"] = Percentile(errorsMs, 1.0);
  state.counters["steps"] = static_cast<double>(errorsMs.size());
}
BENCHMARK(BM_MacroStepTiming)->Iterations(25)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
