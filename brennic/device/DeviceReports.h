#pragma once
// The two reports that carry a profile's settings, the performance report (command 6) and the
// button report (command 7), and their conversion to and from the ProfileRecord.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "brennic/settings/SettingsBlock.h"
#include "wire/FiveProfileReports.h"

namespace brennic {

// The mouse's commands, lengths and report layouts live in wire/FiveProfileReports.h.
namespace five = ::wire::five;
using five::kButtonsLength;
using five::kCmdButtons;
using five::kCmdFirmware;
using five::kCmdHostState;
using five::kCmdIdentity;
using five::kCmdMacro;
using five::kCmdOtgSpeed;
using five::kCmdPerformance;
using five::kCmdProfile;
using five::kCmdSelect;
using five::kFirmwareLength;
using five::kIdentityLength;
using five::kMacroLength;
using five::kOtgLength;
using five::kPerformanceLength;
using five::kSelectButtons;
using five::kSelectPerformance;
using five::kShortLength;
using five::kStatusBusy;
using five::kStatusDone;
using five::kStatusFailed;

// The block's counts are the mouse's.
static_assert(kProfileCount == five::kProfiles && kButtonCount == five::kButtons && kLevelCount == five::kLevels);

using PerformanceReport = std::array<std::uint8_t, kPerformanceLength>;
using ButtonsReport = std::array<std::uint8_t, kButtonsLength>;

// The performance report of `profile` (0..4) as the mouse takes it.
PerformanceReport EncodePerformance(const ProfileRecord& record, int profile);
// Fills the fields the mouse reports; the CPI levels only when the report's X sensitivity is
// 10, since the levels it sends are scaled by it.
void DecodePerformance(std::span<const std::uint8_t, kPerformanceLength> report, ProfileRecord& record);

// One button as the mouse holds it.
struct ButtonTriple {
  std::uint8_t type = 0;
  std::uint8_t modifiers = 0;
  std::uint8_t key = 0;
  bool operator==(const ButtonTriple&) const = default;
};

ButtonTriple EncodeButton(const ButtonRecord& record);
// Only the type changes, except for a key function (type 5), which the mouse reports with
// its key and modifiers, and the edit shortcuts, which it reports as key functions.
void DecodeButton(ButtonTriple triple, ButtonRecord& record);

ButtonsReport EncodeButtons(const ProfileRecord& record, int profile);
void DecodeButtons(std::span<const std::uint8_t, kButtonsLength> report, ProfileRecord& record);

}  // namespace brennic
