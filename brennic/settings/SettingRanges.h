#pragma once
// The ranges of the settings fields the monitor acts on, in the units of the SettingsBlock: one
// home for the monitor, the mouse's reports of its own changes and the command-line tool. A
// value outside its range is never used as an index or a count; what each user does with one
// (ignore the event, clamp, refuse the input) is said where it is used.

#include <climits>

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

// The other fields of a profile file. What the monitor only keeps takes any value of its width;
// an int the mouse gets as one byte of a report takes a byte's.
inline constexpr FieldRange kAnyIntRange{INT_MIN, INT_MAX};
inline constexpr FieldRange kByteRange{0, 255};             // byte fields; Orientation, OTGSpeed
inline constexpr FieldRange kSwitchRange{0, 1};             // ScrollWheelFlag, AccelerationFlag
inline constexpr FieldRange kPointerSpeedRange{1, 20};      // MouseSpeed
inline constexpr FieldRange kDoubleClickRange{0, 5000};     // DbleClickSpeed, ms; 0: the desktop's default
inline constexpr FieldRange kWheelLinesRange{0, INT_MAX};   // ScrollWheelSpeed, lines per notch
inline constexpr FieldRange kMediaOptionRange{0, 3};        // MediaOption: the four players
inline constexpr FieldRange kCpiLevelRange{1, 41};          // CpiLevel_X: 4 x level is the mouse's byte, at most 164
inline constexpr FieldRange kLightRange{0, 3};              // LightIntensity, BreathSpeed: 0..2, 3 = off

// What the settings lines take beyond the fields' own ranges.
inline constexpr FieldRange kLevelRange{0, kLevelCount - 2};  // the CPI levels with keys in a profile file
inline constexpr FieldRange kIndicationTypeRange{0, 3};      // DpiIndicationType: the mouse gets its low two bits
inline constexpr FieldRange kColorOptionRange{0, 254};       // ColorOptions1: the mouse gets it plus one in a byte
inline constexpr int kLightOff = 3;                          // LightIntensity, BreathSpeed

}  // namespace brennic
