#pragma once
// The settings commands of the five-profile mouse, as the monitor sends them through the
// bridge library and as the simulated mouse answers them. Every report is one feature report
// whose byte 0 is the command code (the report id); lengths are exact and fixed by the mouse.
//
//   command       dir  len  layout
//   4 select      W    3    4, profile, selector (16 performance, 32 buttons, 0..14 a button's macro)
//   4 status      R    3    4, status (1 done, 2 failed, 3 busy)
//   5 profile     R/W  3    5, 3, current profile
//   6 performance R/W  40   see `perf` below
//   7 buttons     R/W  50   7, 50, profile, 15 (type, modifiers, key) triples, 2 unused
//   8 OTG speed   R/W  6    8, 6, speed of the current profile, 1, 9, 0 (written; read: zeros)
//   9 macro       R/W  130  see `macro` below
//   10 identity   R    8    10, 8, firmware version, 0, mouse type, 0, 0, 0
//   14 host state W    3    14, 3, flag
//   0x2A firmware W    1034 see `firmware` below
// Nothing here depends on the host or the model; both include it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace wire::five {

inline constexpr int kProfiles = 5;
inline constexpr int kButtons = 15;
inline constexpr int kLevels = 6;  // CPI levels and indicators per profile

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
inline constexpr std::size_t kFirmwareLength = 1034;

// Bytes every report starts with; byte 1 carries the report's length in the written
// profile, performance, buttons, OTG and macro reports (the short ones write 3 there).
inline constexpr std::size_t kCommandByte = 0;
inline constexpr std::size_t kLengthByte = 1;

inline constexpr std::uint8_t kSelectPerformance = 16;
inline constexpr std::uint8_t kSelectButtons = 32;

inline constexpr std::uint8_t kStatusDone = 1;
inline constexpr std::uint8_t kStatusFailed = 2;
inline constexpr std::uint8_t kStatusBusy = 3;

// Command 4 written: the selection. Command 4 read: the status.
namespace selection {
inline constexpr std::size_t kProfile = 1;
inline constexpr std::size_t kSelector = 2;
inline constexpr std::size_t kStatus = 1;
}  // namespace selection

// Commands 5 (profile), 8 (OTG speed) and 14 (host state): the value is byte 2.
inline constexpr std::size_t kValueByte = 2;
inline constexpr std::array<std::uint8_t, 3> kOtgTrailer = {1, 9, 0};  // bytes 3..5 of a written OTG report
inline constexpr std::size_t kOtgTrailerByte = 3;
static_assert(kOtgTrailerByte + kOtgTrailer.size() == kOtgLength);

using ShortReport = std::array<std::uint8_t, kShortLength>;
using OtgReport = std::array<std::uint8_t, kOtgLength>;

constexpr ShortReport SelectReport(std::uint8_t profile, std::uint8_t selector) {
  ShortReport r{};
  r[kCommandByte] = kCmdSelect;
  r[selection::kProfile] = profile;
  r[selection::kSelector] = selector;
  return r;
}

// A written profile (command 5) or host state (command 14): command, 3, value.
constexpr ShortReport ValueReport(std::uint8_t command, std::uint8_t value) {
  return ShortReport{command, static_cast<std::uint8_t>(kShortLength), value};
}

constexpr OtgReport OtgSpeedReport(std::uint8_t speed) {
  OtgReport r{kCmdOtgSpeed, static_cast<std::uint8_t>(kOtgLength), speed};
  for (std::size_t i = 0; i < kOtgTrailer.size(); ++i) r[kOtgTrailerByte + i] = kOtgTrailer[i];
  return r;
}

namespace identity {
inline constexpr std::size_t kFirmwareVersion = 2;
inline constexpr std::size_t kMouseType = 4;
static_assert(kMouseType < kIdentityLength);
}  // namespace identity

// The performance report (command 6) of one profile.
namespace perf {
inline constexpr std::size_t kProfile = 2;
inline constexpr std::size_t kSensitivityX = 3;  // tenths
inline constexpr std::size_t kSensitivityY = 4;
inline constexpr std::size_t kLevelFlags = 5;  // bit i: CPI level i enabled
inline constexpr std::size_t kLevelsX = 6;     // kLevels bytes
inline constexpr std::size_t kLevelsY = 12;    // kLevels bytes
inline constexpr std::size_t kCpiStep = 18;
inline constexpr std::size_t kIndicators = 19;  // kLevels bytes
inline constexpr std::size_t kIndicationType = 25;
inline constexpr std::size_t kPollingRate = 26;
inline constexpr std::size_t kOrientation = 27;
inline constexpr std::size_t kButtonConfiguration = 28;
inline constexpr std::size_t kColor1Type = 29;
inline constexpr std::size_t kColor2Type = 30;
inline constexpr std::size_t kLightOn = 31;
inline constexpr std::size_t kBreathOn = 33;
inline constexpr std::size_t kColorOption = 35;  // 0: no colour; else option + 1
inline constexpr std::size_t kBreathSpeedBit = 36;
inline constexpr std::size_t kColorChangeMode = 37;
inline constexpr std::size_t kLightIntensityBit = 38;
inline constexpr std::size_t kProfileIndicator = 39;
static_assert(kLevelsX + kLevels == kLevelsY && kLevelsY + kLevels == kCpiStep);
static_assert(kIndicators + kLevels == kIndicationType);
static_assert(kProfileIndicator + 1 == kPerformanceLength);
}  // namespace perf

// The button report (command 7) of one profile: a (type, modifiers, key) triple per button.
namespace buttons {
inline constexpr std::size_t kProfile = 2;
inline constexpr std::size_t kFirstTriple = 3;
inline constexpr std::size_t kType = 0;  // within a triple
inline constexpr std::size_t kModifiers = 1;
inline constexpr std::size_t kKey = 2;
constexpr std::size_t Triple(int button) { return kFirstTriple + 3 * static_cast<std::size_t>(button); }
static_assert(Triple(kButtons) + 2 == kButtonsLength);  // the last two bytes carry nothing
}  // namespace buttons

// The macro report (command 9) of one button. An entry is two bytes: a step (key code, d),
// bit 7 of d set for a release and bits 0..6 the pause before the step in 50 ms units; or a
// delay extension (1, x), (2, x), (3, x) adding x, 2x or 4x units to the next step's pause.
namespace macro {
inline constexpr std::size_t kProfile = 2;
inline constexpr std::size_t kButton = 3;
inline constexpr std::size_t kRepeat = 4;
inline constexpr std::size_t kName = 5;
inline constexpr std::size_t kNameLength = 24;
inline constexpr std::size_t kEntryCount = 29;
inline constexpr std::size_t kEntries = 30;
inline constexpr std::size_t kMaxEntries = 50;
inline constexpr std::uint8_t kReleaseBit = 0x80;
inline constexpr std::uint8_t kUnitsMask = 0x7F;
inline constexpr int kPauseUnitMs = 50;
// What a step's pause can be: 127 units in the step itself, and with one extension before it
// up to 4 x 255 more; a macro holds at most 10 extensions (the 40 steps and they fill the 50
// entries).
inline constexpr int kMaxExtensions = 10;
inline constexpr int kMaxPauseUnits = 4 * 255 + kUnitsMask;
static_assert(40 + kMaxExtensions == kMaxEntries);
static_assert(kName + kNameLength == kEntryCount);
static_assert(kEntries + 2 * kMaxEntries == kMacroLength);
}  // namespace macro

// A sensor firmware packet (command 0x2A): three carry the 3070-byte image, 1024 bytes each
// (the last one's final two bytes are zero), each with the sum of its bytes 0..1031.
namespace firmware {
inline constexpr std::size_t kImageSize = 3070;
inline constexpr int kPackets = 3;
inline constexpr std::size_t kPacketNumber = 1;  // 1..3
inline constexpr std::size_t kPayload = 8;
inline constexpr std::size_t kPayloadLength = 1024;
inline constexpr std::size_t kSum = 1032;  // little-endian uint16
static_assert(kPayload + kPayloadLength == kSum && kSum + 2 == kFirmwareLength);
static_assert(kPackets * kPayloadLength >= kImageSize && (kPackets - 1) * kPayloadLength < kImageSize);

// The sum a packet carries: bytes 0..1031 modulo 65536 (bytes past the end of a shorter
// buffer count as none).
constexpr std::uint16_t Checksum(std::span<const std::uint8_t> packet) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < kSum && i < packet.size(); ++i) sum += packet[i];
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

using Packet = std::array<std::uint8_t, kFirmwareLength>;

// Packet `number` (1..3) of `image` with its sum; a number out of range carries no image bytes.
constexpr Packet BuildPacket(std::span<const std::uint8_t, kImageSize> image, int number) {
  Packet p{};
  p[kCommandByte] = kCmdFirmware;
  p[kPacketNumber] = static_cast<std::uint8_t>(number);
  if (number >= 1 && number <= kPackets) {
    const std::size_t start = static_cast<std::size_t>(number - 1) * kPayloadLength;
    for (std::size_t i = 0; i < kPayloadLength && start + i < kImageSize; ++i) p[kPayload + i] = image[start + i];
  }
  const std::uint16_t sum = Checksum(p);
  p[kSum] = static_cast<std::uint8_t>(sum & 0xFF);
  p[kSum + 1] = static_cast<std::uint8_t>(sum >> 8);
  return p;
}
}  // namespace firmware

// The exact length of a report of `command` in each direction; none for a command the mouse
// does not take that way.
constexpr std::optional<std::size_t> WriteLength(std::uint8_t command) {
  switch (command) {
    case kCmdSelect:
    case kCmdProfile:
    case kCmdHostState: return kShortLength;
    case kCmdPerformance: return kPerformanceLength;
    case kCmdButtons: return kButtonsLength;
    case kCmdOtgSpeed: return kOtgLength;
    case kCmdMacro: return kMacroLength;
    case kCmdFirmware: return kFirmwareLength;
    default: return std::nullopt;
  }
}

constexpr std::optional<std::size_t> ReadLength(std::uint8_t command) {
  switch (command) {
    case kCmdSelect:
    case kCmdProfile: return kShortLength;
    case kCmdPerformance: return kPerformanceLength;
    case kCmdButtons: return kButtonsLength;
    case kCmdOtgSpeed: return kOtgLength;
    case kCmdMacro: return kMacroLength;
    case kCmdIdentity: return kIdentityLength;
    default: return std::nullopt;
  }
}

}  // namespace wire::five
