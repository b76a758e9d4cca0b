#pragma once
// The ranges of the settings fields the monitor acts on, in the units of the SettingsBlock: one
// home for the monitor, the mouse's reports of its own changes and the command-line tool. A
// value outside its range is never used as an index or a count; what each user does with one
// (ignore the event, clamp, refuse the input) is said where it is used.

#include "brennic/settings/SettingsBlock.h"

namespace brennic {

// A closed range of a field's values.
struct FieldRange {
  int first;
  int last;
  constexpr bool Holds(int value) const { return value >= first && value <= last; }
  constexpr int Clamp(int value) const { return value < first ? first : value > last ? last : value; }
};

inline constexpr FieldRange kProfileIndexRange{0, kProfileCount - 1};  // currentProfile
inline constexpr FieldRange kCpiStepRange{0, kLevelCount - 1};          // CpiStep: the level in use
inline constexpr FieldRange kSensitivityRange{1, 20};                   // Sensitivity_X, Sensitivity_Y
inline constexpr FieldRange kPollingRateRange{0, 3};                    // PollingRate: the mouse's four rates
inline constexpr FieldRange kTiltSpeedRange{0, 100};                    // TiltSpeed: scroll steps per tilt
inline constexpr FieldRange kAccelerationRange{0, 19};                  // Acceleration: a row of kAccelerationTable

}  // namespace brennic
