/*
 * Translates between the settings records and the fixed-length byte reports of the mouse, with no
 * exchange, lock or stored state of its own. The encoders start from a zeroed report, so a byte
 * they do not set goes out as 0. The decoders write into an existing record and leave alone what
 * the report does not settle, so earlier values can survive a read. A round trip is not exact:
 * levels are scaled and clamped, and some keys come back in another form.
 */
#include "brennic/device/DeviceReports.h"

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
constexpr std::uint8_t kShortcutKeys[8] = {27, 6, 25, 29, 4, 9, 17, 22};
constexpr std::uint8_t kShortcutModifiers = 1;

// Sensitivity 10 and level 8 give 8 * 4 = 32. The division drops the fraction before the
// multiplication: 15 and 3 give 45 / 10 = 4, then 16. Level 0 is raised to 1. The 64-bit product
// keeps large inputs from overflowing.
std::uint8_t Level(std::int32_t sensitivity, std::int32_t level) {
  // Low 8 bits of the scaled level, as the mouse's one-byte field keeps it.
  const auto scaled = static_cast<std::uint8_t>((static_cast<std::int64_t>(sensitivity) * level / 10) * 4);
  return std::clamp(scaled, kLevelMin, kLevelMax);
}

// Speeds 0, 1, 2 are the bits 1, 2, 4 on the mouse.
std::uint8_t SpeedBit(std::int32_t speed) { return speed >= 0 && speed <= 2 ? std::uint8_t(1u << speed) : 0; }

// Another value, 0 included, leaves speed as it was, so a light just set to off stays off when its
// speed bit is 0.
template <typename T>
void SpeedFromBit(std::uint8_t bit, T& speed) {
  if (bit == 1) speed = 0;
  if (bit == 2) speed = 1;
  if (bit == 4) speed = 2;
}

}  // namespace

PerformanceReport EncodePerformance(const ProfileRecord& r, int profile) {
  namespace perf = five::perf;
  PerformanceReport b{};
  b[five::kCommandByte] = kCmdPerformance;
  b[five::kLengthByte] = kPerformanceLength;
  b[perf::kProfile] = static_cast<std::uint8_t>(profile);
  b[perf::kSensitivityX] = static_cast<std::uint8_t>(r.Sensitivity_X);
  b[perf::kSensitivityY] = static_cast<std::uint8_t>(r.Sensitivity_Y);
  for (int i = 0; i < 5; ++i) {
    // Packs the flags into one byte: steps 0 and 2 switched on give 1 + 4 = 5.
    if (r.dpiStepFlag[i] == 1) b[perf::kLevelFlags] |= std::uint8_t(1u << i);
  }
  for (int i = 0; i < kLevelCount; ++i) {
    b[perf::kLevelsX + i] = Level(r.Sensitivity_X, r.CpiLevel_X[i]);
    b[perf::kLevelsY + i] = Level(r.Sensitivity_Y, r.CpiLevel_X[i]);
  }
  b[perf::kCpiStep] = static_cast<std::uint8_t>(r.CpiStep);
  for (int i = 0; i < kLevelCount; ++i) {
    // A stored 255 stands for the default, so entry 2 is sent as 3.
    b[perf::kIndicators + i] = r.dpiIndicator[i] == 255 ? kDefaultIndicators[i] : r.dpiIndicator[i];
  }
  b[perf::kIndicationType] = r.DpiIndicationType & 3;
  b[perf::kPollingRate] = static_cast<std::uint8_t>(r.PollingRate);
  b[perf::kOrientation] = static_cast<std::uint8_t>(r.Orientation);
  b[perf::kButtonConfiguration] = r.BtnConfiguration;
  b[perf::kColor1Type] = r.Color1Type;
  b[perf::kColor2Type] = r.Color2Type;
  b[perf::kLightOn] = r.LightIntensity != kLightOff ? 1 : 0;
  b[perf::kBreathOn] = r.BreathSpeed != kLightOff ? 1 : 0;
  // Shifted up by one because 0 means no colour: option 0 is sent as 1, and DecodePerformance
  // subtracts the one again.
  b[perf::kColorOption] = r.ColorFlag != 0 ? static_cast<std::uint8_t>(r.ColorOptions1 + 1) : 0;
  b[perf::kBreathSpeedBit] = SpeedBit(r.BreathSpeed);
  b[perf::kColorChangeMode] = r.ColorFlag != 0 ? 1 : 0;
  b[perf::kLightIntensityBit] = SpeedBit(r.LightIntensity);
  // The range check protects the table lookup; a profile outside it sends 0.
  b[perf::kProfileIndicator] = profile >= 0 && profile < kProfileCount ? kProfileIndicatorBytes[profile] : 0;
  return b;
}

// The profile byte of the report is not compared with anything; the caller picks the record that
// is filled.
void DecodePerformance(std::span<const std::uint8_t, kPerformanceLength> b, ProfileRecord& r) {
  namespace perf = five::perf;
  // In byte order: the speed bits override the on/off bytes before them.
  r.Sensitivity_X = b[perf::kSensitivityX];
  r.Sensitivity_Y = b[perf::kSensitivityY];
  for (int i = 0; i < kLevelCount; ++i) r.dpiStepFlag[i] = (b[perf::kLevelFlags] >> i) & 1;
  // At sensitivity 10 dividing by 4 undoes Level: 32 becomes 8 again. At other sensitivities the
  // record keeps the levels it had.
  if (b[perf::kSensitivityX] == kUnscaledSensitivity) {
    for (int i = 0; i < kLevelCount; ++i) r.CpiLevel_X[i] = b[perf::kLevelsX + i] / 4;
  }
  r.CpiStep = b[perf::kCpiStep];
  for (int i = 0; i < kLevelCount; ++i) r.dpiIndicator[i] = b[perf::kIndicators + i];
  r.DpiIndicationType = b[perf::kIndicationType];
  r.PollingRate = b[perf::kPollingRate];
  r.BtnConfiguration = b[perf::kButtonConfiguration];
  r.Color1Type = b[perf::kColor1Type];
  r.Color2Type = b[perf::kColor2Type];
  // A nonzero byte says only that the light is on; which intensity it has comes from the speed bit
  // further down.
  if (b[perf::kLightOn] == 0) r.LightIntensity = kLightOff;
  if (b[perf::kBreathOn] == 0) r.BreathSpeed = kLightOff;
  if (b[perf::kColorOption] == 0) {
    r.ColorFlag = 0;
    r.ColorOptions1 = 0;
  } else {
    r.ColorFlag = 1;
    r.ColorOptions1 = static_cast<std::uint8_t>(b[perf::kColorOption] - 1);
  }
  SpeedFromBit(b[perf::kBreathSpeedBit], r.BreathSpeed);
  r.ColorChangeModeOptions1 = b[perf::kColorChangeMode];
  SpeedFromBit(b[perf::kLightIntensityBit], r.LightIntensity);
  r.ProfileSwitchIndictor = b[perf::kProfileIndicator];
}

// Uses just the first event of the record. Types other than keys and shortcuts go out as the type
// alone; the events of a macro travel in a report of their own.
ButtonTriple EncodeButton(const ButtonRecord& record) {
  const std::uint8_t type = record.type;
  if (type == kFunctionKey) {
    const std::uint8_t key = record.events[0].key;
    // Key 0xE6 gives (6 & 3) = 2 and so bit value 4, the same as 0xE2. The stored state is not
    // sent in this case.
    if (key >= 0xE0 && key <= 0xE7) {
      // A modifier key used as the key: the mouse takes it as the modifier bit alone;
      // left and right keys share a bit.
      return {kFunctionKey, std::uint8_t(1u << ((key - 0xE0) & 3)), 0};
    }
    return {kFunctionKey, record.events[0].state, key};
  }
  if (type >= kFirstShortcut && type < kFirstShortcut + 8) {
    // Type 54 is entry 1 of the table and is sent as modifier 1 with key 6.
    return {kFunctionKey, kShortcutModifiers, kShortcutKeys[type - kFirstShortcut]};
  }
  return {type, 0, 0};
}

// Reverses EncodeButton as far as the three bytes allow. A plain key stored with modifier 1 and
// key 6 comes back as shortcut 54, and a modifier sent alone comes back as key 0 with its bit in
// state.
void DecodeButton(ButtonTriple t, ButtonRecord& record) {
  record.type = t.type;
  // For other types the old events and name stay; those of a macro are replaced later by
  // DecodeMacro.
  if (t.type != kFunctionKey) return;
  if (t.modifiers == kShortcutModifiers) {
    const auto* found = std::find(std::begin(kShortcutKeys), std::end(kShortcutKeys), t.key);
    // Modifier 1 with a key outside the table is an ordinary key and falls through to the lines
    // below.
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
  namespace buttons = five::buttons;
  ButtonsReport b{};
  b[five::kCommandByte] = kCmdButtons;
  b[five::kLengthByte] = kButtonsLength;
  b[buttons::kProfile] = static_cast<std::uint8_t>(profile);
  for (int i = 0; i < kButtonCount; ++i) {
    const ButtonTriple t = EncodeButton(record.buttons[i]);
    b[buttons::Triple(i) + buttons::kType] = t.type;
    b[buttons::Triple(i) + buttons::kModifiers] = t.modifiers;
    b[buttons::Triple(i) + buttons::kKey] = t.key;
  }
  return b;
}

// The button's position in the report decides which record it fills, so the order here must match
// EncodeButtons.
void DecodeButtons(std::span<const std::uint8_t, kButtonsLength> b, ProfileRecord& record) {
  namespace buttons = five::buttons;
  for (int i = 0; i < kButtonCount; ++i) {
    const std::size_t at = buttons::Triple(i);
    DecodeButton({b[at + buttons::kType], b[at + buttons::kModifiers], b[at + buttons::kKey]}, record.buttons[i]);
  }
}

}  // namespace brennic
