/*
 * Decides from plain values and touches no window. State that lasts between calls, the charging
 * step and the change count, belongs to the caller and is updated through references. WaitForQuiet
 * is the one function here that blocks, sleeping on the clock it is given.
 */
#include "quillon/app/WatchRules.h"

namespace app {

namespace {
constexpr int kUnknown = 1089;
constexpr int kRed = 1090;
constexpr int kYellow = 1091;
constexpr int kGreen[4] = {1092, 1093, 1094, 1095};
}  // namespace

std::optional<BatteryChange> ChooseBatteryPicture(const BatteryInputs& in, int& chargeStep) {
  if (in.txPresent) {
    if (in.txBattery == 5) return BatteryChange{kGreen[3]};
    if (in.txBattery == 0) {
      // The mask keeps the index inside the four pictures and wraps the animation: after step 3
      // comes 0.
      const int step = chargeStep & 3;
      chargeStep = (step + 1) & 3;
      return BatteryChange{kGreen[step]};
    }
    return BatteryChange{kUnknown};
  }
  if (!in.rxPresent) return std::nullopt;
  switch (in.rxBattery) {
    case 0: return BatteryChange{kUnknown};
    // Showing nothing when red is visible, and red when it is not, makes the picture blink from
    // one update to the next.
    case 1: return BatteryChange{in.redShown ? 0 : kRed};
    case 2: return BatteryChange{kRed};
    case 3: return BatteryChange{kYellow};
    case 4: return BatteryChange{kGreen[2]};
    case 5: return BatteryChange{kGreen[3]};
    default: return std::nullopt;
  }
}

bool ProfilePollSwitches(int current, int last, int& changeCount) {
  if (current == last || current > 2) {
    changeCount = 0;
    return false;
  }
  // With last 0, a first poll answering 1 raises the count to 1 and returns false; a second raises
  // it to 2, returns true and resets it.
  if (++changeCount < 2) return false;
  changeCount = 0;
  return true;
}

bool WaitForQuiet(const std::atomic<int>& counter, sys::Clock& clock, const std::atomic<bool>& stop) {
  // Slept in short slices so that a notification abandons the wait at once and a window that
  // closes is not held up by it.
  constexpr int kSliceMs = 10;
  const int seen = counter.load();
  auto quietFor = [&](int ms) {
    for (int slept = 0; slept < ms; slept += kSliceMs) {
      clock.SleepMs(kSliceMs);
      if (counter.load() != seen || stop.load()) return false;
    }
    return true;
  };
  if (!quietFor(200)) return false;
  for (int quiet = 0; quiet < 10; ++quiet) {
    if (!quietFor(100)) return false;
  }
  return true;
}

}  // namespace app
