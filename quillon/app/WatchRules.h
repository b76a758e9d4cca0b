#pragma once
// The rules of the device watch that decide from plain values: which battery picture to show,
// when a profile reported by a device switches the pages, and the quiet time a rescan waits
// for after device-change notifications. The window applies what they decide.

#include <atomic>
#include <optional>

#include "platform/sys/Clock.h"

namespace app {

// Control ids of the eight battery pictures.
constexpr int kBatteryPictures[] = {1086, 1089, 1090, 1091, 1092, 1093, 1094, 1095};

// What the battery picture update does: nothing, or show exactly `show` (0: none of the
// eight) and hide the others.
struct BatteryChange {
  int show = 0;
};

struct BatteryInputs {
  bool txPresent = false;
  bool rxPresent = false;
  int txBattery = -1;
  int rxBattery = -1;
  bool redShown = false;  // the red one-bar picture is visible now (it blinks at level 1)
};

// The icon-timer update. `chargeStep` (0..3) is the charging animation's picture, advanced
// by each update that shows it.
std::optional<BatteryChange> ChooseBatteryPicture(const BatteryInputs& in, int& chargeStep);

// One profile poll: `current` is the answer (-1 when the query failed), `last` the last
// accepted answer of the polled device, `changeCount` the polls in a row that saw a change.
// Returns true when the pages follow `current` now (seen on two polls in a row); the count is
// updated either way.
bool ProfilePollSwitches(int current, int last, int& changeCount);

// Before a rescan touches the devices: 200 ms, then 100 ms at a time until ten waits in a row
// passed with `counter` unchanged (1.2 s of quiet). False as soon as the counter moves (the
// notification that moved it brings a rescan of its own) or `stop` is set; both are looked at
// every 10 ms.
bool WaitForQuiet(const std::atomic<int>& counter, sys::Clock& clock, const std::atomic<bool>& stop);

}  // namespace app
