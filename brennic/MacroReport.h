#pragma once
// A macro in the mouse's own form (command 9, 130 bytes) and its conversion to and from the
// ButtonRecord the monitor keeps.
//
//   0 command 9 | 1 length 0x82 | 2 profile | 3 button | 4 repeat count | 5..28 name
//   29 entry count | 30.. up to 50 two-byte entries
//
// An entry is a step (key code, d): bit 7 of d set for a release, bits 0..6 the pause before
// the step in 50 ms units; or a delay extension (1, x), (2, x), (3, x) adding x, 2x or 4x
// units to the pause of the step that follows it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "brennic/DeviceReports.h"
#include "brennic/SettingsBlock.h"

namespace brennic {

inline constexpr std::size_t kMacroNameOffset = 5;
inline constexpr std::size_t kMacroNameLength = 24;
inline constexpr std::size_t kMacroEntryCountOffset = 29;
inline constexpr std::size_t kMacroEntriesOffset = 30;
inline constexpr std::size_t kMacroMaxEntries = (kMacroLength - kMacroEntriesOffset) / 2;  // 50
inline constexpr int kMacroMaxExtensions = 10;
inline constexpr int kPauseUnitMs = 50;

// The longest pause the mouse can hold between two steps: one extension of 4 × 255 units and
// a step of 127 units. Longer pauses are sent as this.
inline constexpr int kMacroMaxPauseUnits = 4 * 255 + 127;

using MacroReport = std::array<std::uint8_t, kMacroLength>;

// The report that writes `record` (a macro) to button `button` of profile `profile`.
MacroReport EncodeMacro(const ButtonRecord& record, int profile, int button);

// Replaces `record` with the macro the mouse reported for (profile, button). Takes a report of
// any length: bytes past its end read as zero, and only the entries it holds (at most 50) are
// decoded, so nothing outside the report is read and nothing outside the record is written.
void DecodeMacro(std::span<const std::uint8_t> report, int profile, int button, ButtonRecord& record);

}  // namespace brennic
