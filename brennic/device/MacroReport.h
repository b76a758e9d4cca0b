#pragma once
// A macro in the mouse's own form (command 9, 130 bytes; layout in wire/FiveProfileReports.h)
// and its conversion to and from the ButtonRecord the monitor keeps.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "brennic/device/DeviceReports.h"
#include "brennic/settings/SettingsBlock.h"

namespace brennic {

inline constexpr int kMacroMaxExtensions = five::macro::kMaxExtensions;

// The longest pause the mouse can hold between two steps: one extension of 4 × 255 units and
// a step of 127 units. Longer pauses are sent as this.
inline constexpr int kMacroMaxPauseUnits = five::macro::kMaxPauseUnits;

using MacroReport = std::array<std::uint8_t, kMacroLength>;

// The report that writes `record` (a macro) to button `button` of profile `profile`.
MacroReport EncodeMacro(const ButtonRecord& record, int profile, int button);

// Replaces `record` with the macro the mouse reported for (profile, button). Takes a report of
// any length: bytes past its end read as zero, and only the entries it holds (at most 50) are
// decoded, so nothing outside the report is read and nothing outside the record is written.
void DecodeMacro(std::span<const std::uint8_t> report, int profile, int button, ButtonRecord& record);

}  // namespace brennic
