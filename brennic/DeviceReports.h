#pragma once
// The mouse's settings commands and the two reports that carry a profile's settings: the
// performance report (command 6) and the button report (command 7). Every report is byte 0 =
// command code; the lengths are fixed by the mouse.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "brennic/SettingsBlock.h"

namespace brennic {

inline constexpr std::uint8_t kCmdSelect = 4;  // write: what the next read returns; read: status
inline constexpr std::uint8_t kCmdProfile = 5;
inline constexpr std::uint8_t kCmdPerformance = 6;
inline constexpr std::uint8_t kCmdButtons = 7;
inline constexpr std::uint8_t kCmdOtgSpeed = 8;
inline constexpr std::uint8_t kCmdMacro = 9;
inline constexpr std::uint8_t kCmdIdentity = 10;
inline constexpr std::uint8_t kCmdHostState = 14;
inline constexpr std::uint8_t kCmdFirmware = 0x2A;

inline constexpr std::size_t kShortLength = 3;
inline constexpr std::size_t kOtgLength = 6;
inline constexpr std::size_t kIdentityLength = 8;
inline constexpr std::size_t kPerformanceLength = 40;
inline constexpr std::size_t kButtonsLength = 50;
inline constexpr std::size_t kMacroLength = 130;
inline constexpr std::size_t kFirmwarePacketLength = 1034;

inline constexpr std::uint8_t kSelectPerformance = 16;
inline constexpr std::uint8_t kSelectButtons = 32;

inline constexpr std::uint8_t kStatusDone = 1;
inline constexpr std::uint8_t kStatusBusy = 3;

// Byte 2 of the identity report is the firmware version, byte 4 the mouse type.
inline constexpr std::size_t kIdentityVersionByte = 2;
inline constexpr std::size_t kIdentityTypeByte = 4;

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
