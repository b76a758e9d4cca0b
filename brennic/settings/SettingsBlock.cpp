/*
 * Fills settings records with their defaults and gives checked access to the current profile and
 * to fixed-length text fields. NewProfile clears its record, then uses SetFieldText for the name
 * and NewButton for the buttons. ResetSettings selects no profile, so CurrentProfile returns null
 * until an index from 0 to 4 is stored.
 */
#include "brennic/settings/SettingsBlock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace brennic {

void ResetSettings(SettingsBlock& block) {
  std::memset(&block, 0, sizeof block);
  // Zero would select the first profile, so the cleared value cannot stand for "none".
  block.currentProfile = -1;
}

void NewButton(ButtonRecord& record, int button) {
  std::memset(&record, 0, sizeof record);
  record.number = static_cast<std::uint8_t>(button);
  // The index is not checked here: button must be 0..14, as NewProfile's loop guarantees.
  record.type = kDefaultButtonTypes[button];
}

void NewProfile(ProfileRecord& p, int index) {
  // Fields not assigned below, such as GameFile and LiftSwitch, keep this zero.
  std::memset(&p, 0, sizeof p);
  char name[32];
  std::snprintf(name, sizeof name, "Default%d", index + 1);
  SetFieldText(p.ProFileName, name);
  p.DbleClickSpeed = 500;
  p.ScrollWheelSpeed = 3;
  p.ScrollWheelFlag = 0;
  p.MouseSpeed = 10;
  p.Acceleration = 10;
  p.AccelerationFlag = 0;
  p.TiltSpeed = 3;
  p.MediaOption = 0;
  p.HDDKeyboard = 1;
  p.Orientation = 0;
  p.XYSynchronous = 1;
  p.Sensitivity_X = 10;
  p.Sensitivity_Y = 10;
  p.Cpi_X = 4;
  p.Cpi_Y = 4;
  p.XYCpiFlag = 1;
  static constexpr std::int32_t kLevels[kLevelCount] = {4, 8, 12, 18, 20, 40};
  static constexpr std::uint8_t kStepFlags[kLevelCount] = {1, 1, 1, 1, 0, 0};
  static constexpr std::uint8_t kIndicators[kLevelCount] = {1, 2, 3, 4, 4, 4};
  for (int i = 0; i < kLevelCount; ++i) {
    p.CpiLevel_X[i] = kLevels[i];
    p.CpiLevel_Y[i] = kLevels[i];
    p.dpiStepFlag[i] = kStepFlags[i];
    p.dpiIndicator[i] = kIndicators[i];
  }
  p.CpiStep = 1;
  p.PollingRate = 2;
  p.LightIntensity = 2;
  p.BreathSpeed = 1;
  p.OTGSpeed = 10;
  p.DpiIndicationType = 1;
  p.CpiXDefault = 4;
  p.CpiYDefault = 4;
  p.BtnConfiguration = 2;
  p.Color1Type = 1;
  p.Color2Type = 1;
  p.LightEffectSwitch1 = 1;
  p.LightEffectSwitch2 = 0;
  p.LightEffectType1 = 1;
  p.LightEffectType2 = 1;
  p.FireOrOnToGoStatusIndicatorSetting = 1;
  static constexpr std::uint8_t kSwitchIndicators[kProfileCount] = {1, 3, 2, 5, 4};
  // The check guards the table read: index 1 gives 3, an index outside 0..4 gives 1.
  p.ProfileSwitchIndictor = IsProfileIndex(index) ? kSwitchIndicators[index] : 1;
  for (int j = 0; j < kButtonCount; ++j) NewButton(p.buttons[j], j);
}

bool IsProfileIndex(int index) { return index >= 0 && index < kProfileCount; }

ProfileRecord* CurrentProfile(SettingsBlock& block) {
  return IsProfileIndex(block.currentProfile) ? &block.profiles[block.currentProfile] : nullptr;
}

const ProfileRecord* CurrentProfile(const SettingsBlock& block) {
  return IsProfileIndex(block.currentProfile) ? &block.profiles[block.currentProfile] : nullptr;
}

std::string FieldText(std::span<const char> field) {
  const void* nul = std::memchr(field.data(), '\0', field.size());
  const std::size_t length =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field.data()) : field.size();
  return std::string(field.data(), length);
}

void SetFieldText(std::span<char> field, std::string_view text) {
  // For an empty field, size() - 1 below would wrap to a huge length.
  if (field.empty()) return;
  // With a 22-byte field, 20 ASCII letters and a two-byte character give length 21; text[21] is a
  // continuation byte, so length drops to 20 and the character goes whole.
  std::size_t length = std::min(text.size(), field.size() - 1);
  // Step back over UTF-8 continuation bytes so a cut never splits a character.
  if (length < text.size()) {
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  // Supplies the NUL and clears older text; text must not point into field, or it is wiped before
  // the copy.
  std::memset(field.data(), 0, field.size());
  std::memcpy(field.data(), text.data(), length);
}

std::string MacroName(const ButtonRecord& record) { return FieldText(record.name); }

void SetMacroName(ButtonRecord& record, std::string_view name) { SetFieldText(record.name, name); }

}  // namespace brennic
