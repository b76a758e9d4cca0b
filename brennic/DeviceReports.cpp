/*
 * Translates a profile record to and from the bytes the mouse exchanges. The encoders fill a
 * zeroed report from the record; the decoders write into an existing record and leave alone what
 * they do not take from the report, so the caller's record supplies the rest. Button reports are
 * made of triples that EncodeButton and DecodeButton handle one at a time, both using the same
 * shortcut table.
 */
#include "brennic/DeviceReports.h"

#include <algorithm>

namespace brennic {

namespace {

constexpr std::uint8_t kLevelMin = 1;
constexpr std::uint8_t kLevelMax = 164;
// The mouse scales the levels by the sensitivity only when it is 10 tenths.
constexpr std::uint8_t kUnscaledSensitivity = 10;
constexpr std::uint8_t kDefaultIndicators[kLevelCount] = {1, 2, 3, 4, 4, 4};
constexpr std::uint8_t kProfileIndicatorBytes[kProfileCount] = {1, 3, 2, 5, 4};
constexpr std::uint8_t kLightOff = 3;

// Key of each edit shortcut 53..60, sent as Ctrl (modifier bit 0 on the mouse) plus that key.
constexpr std::uint8_t kFirstShortcut = 53;
// Indexed by type minus 53 in both directions, so the order must match the types.
constexpr std::uint8_t kShortcutKeys[8] = {27, 6, 25, 29, 4, 9, 17, 22};
constexpr std::uint8_t kShortcutModifiers = 1;

// With sensitivity 10, level 8 gives 8 * 4 = 32. The clamp follows the cut to 8 bits, so level 0
// is sent as 1, and level 64, which makes 256 and is cut to 0, is sent as 1 too.
std::uint8_t Level(std::int32_t sensitivity, std::int32_t level) {
  // Low 8 bits of the scaled level, as the mouse's one-byte field keeps it.
  const auto scaled = static_cast<std::uint8_t>((static_cast<std::int64_t>(sensitivity) * level / 10) * 4);
  return std::clamp(scaled, kLevelMin, kLevelMax);
}

// Speeds 0, 1, 2 are the bits 1, 2, 4 on the mouse.
std::uint8_t SpeedBit(std::int32_t speed) { return speed >= 0 && speed <= 2 ? std::uint8_t(1u << speed) : 0; }

// Leaves speed as it was for any other value, which lets the off value set from byte 31 or 33
// stand.
template <typename T>
void SpeedFromBit(std::uint8_t bit, T& speed) {
  if (bit == 1) speed = 0;
  if (bit == 2) speed = 1;
  if (bit == 4) speed = 2;
}

}  // namespace

PerformanceReport EncodePerformance(const ProfileRecord& r, int profile) {
  PerformanceReport b{};
  b[0] = kCmdPerformance;
  b[1] = kPerformanceLength;
  b[2] = static_cast<std::uint8_t>(profile);
  b[3] = static_cast<std::uint8_t>(r.Sensitivity_X);
  b[4] = static_cast<std::uint8_t>(r.Sensitivity_Y);
  for (int i = 0; i < 5; ++i) {
    if (r.dpiStepFlag[i] == 1) b[5] |= std::uint8_t(1u << i);
  }
  for (int i = 0; i < kLevelCount; ++i) {
    b[6 + i] = Level(r.Sensitivity_X, r.CpiLevel_X[i]);
    b[12 + i] = Level(r.Sensitivity_Y, r.CpiLevel_X[i]);
  }
  b[18] = static_cast<std::uint8_t>(r.CpiStep);
  for (int i = 0; i < kLevelCount; ++i) {
    // A 255 in the record selects the default indicator of that level.
    b[19 + i] = r.dpiIndicator[i] == 255 ? kDefaultIndicators[i] : r.dpiIndicator[i];
  }
  b[25] = r.DpiIndicationType & 3;
  b[26] = static_cast<std::uint8_t>(r.PollingRate);
  b[27] = static_cast<std::uint8_t>(r.Orientation);
  b[28] = r.BtnConfiguration;
  b[29] = r.Color1Type;
  b[30] = r.Color2Type;
  b[31] = r.LightIntensity != kLightOff ? 1 : 0;
  b[33] = r.BreathSpeed != kLightOff ? 1 : 0;
  // Shifted by one so that 0 can mean the colour flag is off: option 2 travels as 3 and is decoded
  // back to 2.
  b[35] = r.ColorFlag != 0 ? static_cast<std::uint8_t>(r.ColorOptions1 + 1) : 0;
  b[36] = SpeedBit(r.BreathSpeed);
  b[37] = r.ColorFlag != 0 ? 1 : 0;
  b[38] = SpeedBit(r.LightIntensity);
  b[39] = profile >= 0 && profile < kProfileCount ? kProfileIndicatorBytes[profile] : 0;
  return b;
}

void DecodePerformance(std::span<const std::uint8_t, kPerformanceLength> b, ProfileRecord& r) {
  // In byte order: byte 36 overrides byte 33 and byte 38 overrides byte 31.
  r.Sensitivity_X = b[3];
  r.Sensitivity_Y = b[4];
  for (int i = 0; i < kLevelCount; ++i) r.dpiStepFlag[i] = (b[5] >> i) & 1;
  if (b[3] == kUnscaledSensitivity) {
    // Undoes the factor 4 of Level: 32 becomes 8, and the 1 sent for level 0 becomes 0 again.
    for (int i = 0; i < kLevelCount; ++i) r.CpiLevel_X[i] = b[6 + i] / 4;
  }
  r.CpiStep = b[18];
  for (int i = 0; i < kLevelCount; ++i) r.dpiIndicator[i] = b[19 + i];
  r.DpiIndicationType = b[25];
  r.PollingRate = b[26];
  r.BtnConfiguration = b[28];
  r.Color1Type = b[29];
  r.Color2Type = b[30];
  if (b[31] == 0) r.LightIntensity = kLightOff;
  if (b[33] == 0) r.BreathSpeed = kLightOff;
  if (b[35] == 0) {
    r.ColorFlag = 0;
    r.ColorOptions1 = 0;
  } else {
    r.ColorFlag = 1;
    r.ColorOptions1 = static_cast<std::uint8_t>(b[35] - 1);
  }
  SpeedFromBit(b[36], r.BreathSpeed);
  r.ColorChangeModeOptions1 = b[37];
  SpeedFromBit(b[38], r.LightIntensity);
  r.ProfileSwitchIndictor = b[39];
}

ButtonTriple EncodeButton(const ButtonRecord& record) {
  const std::uint8_t type = record.type;
  if (type == kFunctionKey) {
    const std::uint8_t key = record.events[0].key;
    // For example, 0xE1 and 0xE5 both give 1 << 1 = 2; the event's own state is not sent here.
    if (key >= 0xE0 && key <= 0xE7) {
      // A modifier key used as the key: the mouse takes it as the modifier bit alone;
      // left and right keys share a bit.
      return {kFunctionKey, std::uint8_t(1u << ((key - 0xE0) & 3)), 0};
    }
    return {kFunctionKey, record.events[0].state, key};
  }
  if (type >= kFirstShortcut && type < kFirstShortcut + 8) {
    // Type 55 has index 2 and goes out as key 25 with Ctrl.
    return {kFunctionKey, kShortcutModifiers, kShortcutKeys[type - kFirstShortcut]};
  }
  return {type, 0, 0};
}

void DecodeButton(ButtonTriple t, ButtonRecord& record) {
  record.type = t.type;
  if (t.type != kFunctionKey) return;
  // A shortcut comes back as an ordinary key function, so the table is searched to restore its
  // type: modifiers 1 with key 6 becomes type 54. A key function recorded with that same
  // combination reads back as the shortcut as well.
  if (t.modifiers == kShortcutModifiers) {
    const auto* found = std::find(std::begin(kShortcutKeys), std::end(kShortcutKeys), t.key);
    if (found != std::end(kShortcutKeys)) {
      record.type = static_cast<std::uint8_t>(kFirstShortcut + (found - std::begin(kShortcutKeys)));
      return;
    }
  }
  record.events[0].key = t.key;
  record.events[0].state = t.modifiers;
  record.eventCount = 1;
  SetMacroName(record, "");
}

ButtonsReport EncodeButtons(const ProfileRecord& record, int profile) {
  ButtonsReport b{};
  b[0] = kCmdButtons;
  b[1] = kButtonsLength;
  b[2] = static_cast<std::uint8_t>(profile);
  for (int i = 0; i < kButtonCount; ++i) {
    const ButtonTriple t = EncodeButton(record.buttons[i]);
    // Button i takes three bytes from 3 + 3 * i, so the 50-byte report has room for at most 15
    // buttons.
    b[3 + 3 * i] = t.type;
    b[4 + 3 * i] = t.modifiers;
    b[5 + 3 * i] = t.key;
  }
  return b;
}

void DecodeButtons(std::span<const std::uint8_t, kButtonsLength> b, ProfileRecord& record) {
  for (int i = 0; i < kButtonCount; ++i) {
    DecodeButton({b[3 + 3 * i], b[4 + 3 * i], b[5 + 3 * i]}, record.buttons[i]);
  }
}

}  // namespace brennic
