#include "brennic/settings/ProfileFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "brennic/common/MonitorTrace.h"
#include "brennic/settings/SettingRanges.h"
#include "platform/sys/Text.h"
#include "platform/sys/Utf8.h"
#include "platform/sys/SettingsFolder.h"

namespace brennic {

namespace {

// How many bytes the value takes in the record: four for kInt, one for kByte. A wrong width would
// overwrite or miss neighbouring fields.
enum class Width { kInt, kByte };

// One numeric key of a profile file, where its value lives in the record and the values its
// field takes.
struct NumericKey {
  std::string writeName;
  std::string readName;
  std::size_t offset;
  Width width;
  FieldRange range;
};

// The range of a field other than its width's, by its key (the arrays by their first key).
FieldRange RangeOf(std::string_view key, Width width) {
  static constexpr std::pair<std::string_view, FieldRange> kRanges[] = {
      {"DbleClickSpeed", kDoubleClickRange}, {"ScrollWheelSpeed", kWheelLinesRange},
      {"ScrollWheelFlag", kSwitchRange},     {"MouseSpeed", kPointerSpeedRange},
      {"Acceleration", kAccelerationRange},  {"AccelerationFlag", kSwitchRange},
      {"TiltSpeed", kTiltSpeedRange},        {"MediaOption", kMediaOptionRange},
      {"Orientation", kByteRange},           {"Sensitivity_X", kSensitivityRange},
      {"Sensitivity_Y", kSensitivityRange},  {"CpiLevel_X", kCpiLevelRange},
      {"CpiStep", kCpiStepRange},            {"PollingRate", kPollingRateRange},
      {"LightIntensity", kLightRange},       {"BreathSpeed", kLightRange},
      {"OTGSpeed", kByteRange},
  };
  for (const auto& [name, range] : kRanges) {
    if (key == name || (name == "CpiLevel_X" && key.starts_with(name))) return range;
  }
  return width == Width::kByte ? kByteRange : kAnyIntRange;
}

// The numeric keys in file order. The dpi indicators are written under one name and read
// under another, as the configuration tool does; both names are kept here.
// Never destroyed: a job thread may still be saving a profile while the process ends (a
// harness that keeps its monitor for the whole run), and must read no freed table.
const std::vector<NumericKey>& NumericKeys() {
  static const std::vector<NumericKey>& keys = *new std::vector<NumericKey>([] {
    std::vector<NumericKey> k;
    const auto add = [&](std::string name, std::size_t offset, Width width) {
      k.push_back({name, name, offset, width, RangeOf(name, width)});
    };
    const auto ints = [&](std::initializer_list<std::pair<const char*, std::size_t>> list) {
      for (const auto& [name, offset] : list) add(name, offset, Width::kInt);
    };
    const auto bytes = [&](std::initializer_list<std::pair<const char*, std::size_t>> list) {
      for (const auto& [name, offset] : list) add(name, offset, Width::kByte);
    };
#define FIELD(name) {#name, offsetof(ProfileRecord, name)}
    ints({FIELD(DbleClickSpeed), FIELD(ScrollWheelSpeed), FIELD(ScrollWheelFlag), FIELD(MouseSpeed),
          FIELD(Acceleration), FIELD(AccelerationFlag), FIELD(TiltSpeed), FIELD(MediaOption), FIELD(HDDKeyboard),
          FIELD(Orientation), FIELD(XYSynchronous), FIELD(Sensitivity_X), FIELD(Sensitivity_Y), FIELD(Cpi_X),
          FIELD(Cpi_Y), FIELD(XYCpiFlag)});
    // The last level of each array has no key.
    for (int i = 0; i < kLevelCount - 1; ++i) {
      add("CpiLevel_X" + std::to_string(i), offsetof(ProfileRecord, CpiLevel_X) + 4 * i, Width::kInt);
    }
    for (int i = 0; i < kLevelCount - 1; ++i) {
      add("CpiLevel_Y" + std::to_string(i), offsetof(ProfileRecord, CpiLevel_Y) + 4 * i, Width::kInt);
    }
    ints({FIELD(CpiStep), FIELD(PollingRate), FIELD(LiftSwitch), FIELD(LiftLevel), FIELD(LightSwitch), FIELD(LightType),
          FIELD(LightIntensity), FIELD(BreathSpeed), FIELD(ColorFlag), FIELD(ColorOptions), FIELD(ColorChangeMode),
          FIELD(BTOption), FIELD(OTGSpeed)});
    for (int i = 0; i < kLevelCount - 1; ++i) {
      add("dpiStepFlag" + std::to_string(i), offsetof(ProfileRecord, dpiStepFlag) + i, Width::kByte);
    }
    for (int i = 0; i < kLevelCount - 1; ++i) {
      k.push_back({"dpiIndicator" + std::to_string(i), "dpibyDpiIndicator" + std::to_string(i),
                   offsetof(ProfileRecord, dpiIndicator) + i, Width::kByte, kByteRange});
    }
    bytes({FIELD(DpiIndicationType)});
    ints({FIELD(CpiXDefault), FIELD(CpiYDefault)});
    bytes({FIELD(BtnConfiguration), FIELD(Color1Type), FIELD(Color2Type), FIELD(LightEffectSwitch1),
           FIELD(LightEffectSwitch2), FIELD(LightEffectType1), FIELD(LightEffectType2), FIELD(ColorOptions1),
           FIELD(ColorOptions2), FIELD(ColorChangeModeOptions1), FIELD(ColorChangeModeOptions2),
           FIELD(FireOrOnToGoStatusIndicatorSetting), FIELD(ProfileSwitchIndictor)});
#undef FIELD
    return k;
  }());
  return keys;
}

std::string ButtonKey(int button) { return "MacroKeyInfo" + std::to_string(button); }

// Record fields are reached through their byte offsets, the way the layout is defined.
auto* Bytes(ProfileRecord& p) { return reinterpret_cast<unsigned char*>(&p); }
auto* Bytes(const ProfileRecord& p) { return reinterpret_cast<const unsigned char*>(&p); }

std::string RangeText(const FieldRange& range) {
  if (range.first == kAnyIntRange.first && range.last == kAnyIntRange.last) return "a 32-bit number";
  if (range.last == kAnyIntRange.last) return std::to_string(range.first) + " or more";
  return std::to_string(range.first) + ".." + std::to_string(range.last);
}

// A key present in `file` and a whole decimal number in `range`, or missing with a `fallback`
// in it; otherwise the line that says why.
std::optional<std::string> CheckNumber(const sys::IniFile& file, std::string_view key, const FieldRange& range,
                                       int fallback) {
  const std::optional<std::string> value = file.Get(kSettingSection, key);
  if (!value) {
    if (range.Holds(fallback)) return std::nullopt;
    return std::string(key) + " is missing (it would be " + std::to_string(fallback) + "; " + RangeText(range) + ")";
  }
  const std::string where = "line " + std::to_string(file.LineOf(kSettingSection, key)) + ": " + std::string(key) + "=";
  if (value->find('\0') != std::string::npos) return where + sys::EscapeControls(*value) + " holds a NUL";
  const std::optional<int> number = sys::ParseNumber<int>(*value);
  if (!number || !range.Holds(*number)) return where + sys::EscapeControls(*value) + " is not " + RangeText(range);
  return std::nullopt;
}

}  // namespace

std::vector<std::string> CheckProfileFile(const sys::IniFile& file) {
  std::vector<std::pair<std::size_t, std::string>> problems;  // by line, for file order
  const auto note = [&](std::string_view key, std::optional<std::string> problem) {
    if (problem) problems.emplace_back(file.LineOf(kSettingSection, key), std::move(*problem));
  };
  for (const char* key : {"ProFileName", "GameFile"}) {
    if (const auto value = file.Get(kSettingSection, key); value && value->find('\0') != std::string::npos) {
      note(key, "line " + std::to_string(file.LineOf(kSettingSection, key)) + ": " + key + "=" +
                    sys::EscapeControls(*value) + " holds a NUL");
    }
  }
  for (const NumericKey& key : NumericKeys()) {
    // The indicators are read under another name than they are written; a file holds either.
    const std::string& name = file.Get(kSettingSection, key.readName) ? key.readName : key.writeName;
    note(name, CheckNumber(file, name, key.range, key.width == Width::kByte ? 255 : -1));
  }
  std::stable_sort(problems.begin(), problems.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> lines;
  for (auto& [line, text] : problems) lines.push_back(std::move(text));
  return lines;
}

std::vector<std::string> CheckConfigFile(const sys::IniFile& file) {
  // Missing, the load takes profile 0.
  if (auto problem = CheckNumber(file, "CurrentProfile", kProfileIndexRange, 0)) return {*problem};
  return {};
}

// Every numeric field is overwritten, also when its key is missing, so nothing of the record's
// earlier numbers survives a load.
void LoadProfile(const sys::IniFile& file, ProfileRecord& p) {
  SetFieldText(p.ProFileName, file.GetString(kSettingSection, "ProFileName", ""));
  SetFieldText(p.GameFile, file.GetString(kSettingSection, "GameFile", ""));
  for (const NumericKey& key : NumericKeys()) {
    const std::int32_t value = file.GetInt(kSettingSection, key.readName, -1);
    if (key.width == Width::kInt) {
      // Copying bytes works at any offset, whatever its alignment.
      std::memcpy(Bytes(p) + key.offset, &value, sizeof value);
    } else {
      // Only the low byte is kept: the missing-key value -1 becomes 255, and 300 becomes 44.
      Bytes(p)[key.offset] = static_cast<unsigned char>(value & 0xFF);
    }
  }
  for (int j = 0; j < kButtonCount; ++j) {
    ButtonRecord record;
    // On failure NewButton sets up the record for this button number, so one damaged entry costs
    // one button and not the profile.
    if (!file.GetStruct(kSettingSection, ButtonKey(j), {reinterpret_cast<std::uint8_t*>(&record), sizeof record})) {
      NewButton(record, j);
    }
    // The count comes straight from the file and may be anything; a stored 41 becomes 40 before
    // the record reaches the profile.
    if (record.eventCount > kMacroEventCount) record.eventCount = kMacroEventCount;
    p.buttons[j] = record;
  }
}

void StoreProfile(const ProfileRecord& p, sys::IniFile& file) {
  file.SetString(kSettingSection, "ProFileName", FieldText(p.ProFileName));
  file.SetString(kSettingSection, "GameFile", FieldText(p.GameFile));
  for (const NumericKey& key : NumericKeys()) {
    // For a byte key this is already the final value, 0 to 255 without a sign, so a 255 is written
    // as 255 and loads back the same. For an int key the copy below replaces all four bytes.
    std::int32_t value = Bytes(p)[key.offset];
    if (key.width == Width::kInt) std::memcpy(&value, Bytes(p) + key.offset, sizeof value);
    file.SetInt(kSettingSection, key.writeName, value);
  }
  for (int j = 0; j < kButtonCount; ++j) {
    // The record is stored just as it lies in memory, so any change to ButtonRecord's layout also
    // changes the file format.
    file.SetStruct(kSettingSection, ButtonKey(j),
                   {reinterpret_cast<const std::uint8_t*>(&p.buttons[j]), sizeof(ButtonRecord)});
  }
}

ProfileFiles::ProfileFiles(std::filesystem::path appDir, MouseSettings& mouse)
    : appDir_(std::move(appDir)), mouse_(mouse) {}

std::filesystem::path ProfileFiles::ConfigPath() const { return appDir_ / "config.ini"; }

std::filesystem::path ProfileFiles::ProfilePath(int index) const {
  char name[32];
  // The longest int takes 11 characters, making 23 bytes with the rest of the name and the NUL, so
  // 32 is enough for any index.
  std::snprintf(name, sizeof name, "Default%d.gmp", index);
  return appDir_ / "config" / name;
}

void ProfileFiles::LoadAllSettings(SettingsBlock& block) {
  const sys::IniFile config = sys::IniFile::Load(ConfigPath());
  if (!config.Problem().empty()) trace.Diagnostic(config.Problem() + "; its settings are not used");
  const int current = config.GetInt(kSettingSection, "CurrentProfile", -1);
  // This index is used on block.profiles at the end of the load, so a value from the file must be
  // checked first.
  block.currentProfile = IsProfileIndex(current) ? current : 0;
  block.mouseType = config.GetInt(kSettingSection, "MouseType", -1);
  block.mouseColor = config.GetInt(kSettingSection, "MouseColor", -1);
  for (int i = 0; i < kProfileCount; ++i) {
    const sys::IniFile file = sys::IniFile::Load(ProfilePath(i));
    if (file.Opened()) {
      LoadProfile(file, block.profiles[i]);
    } else {
      // A file with no problem to report starts a new profile silently. The message counts from 1,
      // so Default0.gmp is profile 1.
      if (!file.Problem().empty())
        trace.Diagnostic(file.Problem() + "; profile " + std::to_string(i + 1) + " starts new");
      NewProfile(block.profiles[i], i);
    }
  }
  // The registry's settings win; a registry that cannot be read leaves the file's values.
  (void)mouse_.ReadMouseRegistry(block.profiles[block.currentProfile]);
}

bool ProfileFiles::SaveAllSettings(const SettingsBlock& block) {
  // Without a current profile the registry is left alone, but the files are still saved.
  if (const ProfileRecord* current = CurrentProfile(block)) {
    (void)mouse_.WriteMouseRegistry(*current);  // not a file of ours; failures stay silent
  }
  std::string problem;
  const bool folder = sys::PrepareSettingsFolder(appDir_ / "config", &problem);
  if (!folder) trace.Diagnostic(problem + "; the profiles are not saved");
  // Sets three keys only. Update changes the file as loaded, so Device and FWVersion, written
  // separately, stay in it.
  const auto saveConfig = [&](sys::IniFile& config) {
    config.SetInt(kSettingSection, "CurrentProfile", block.currentProfile);
    config.SetInt(kSettingSection, "MouseType", block.mouseType);
    config.SetInt(kSettingSection, "MouseColor", block.mouseColor);
  };
  // Update stands first so that config.ini is saved even when the profile folder could not be
  // prepared; the result is still false then.
  bool allSaved = Update(ConfigPath(), saveConfig) && folder;
  for (int i = 0; folder && i < kProfileCount; ++i) {
    const auto saveProfile = [&](sys::IniFile& file) { StoreProfile(block.profiles[i], file); };
    // Update comes before allSaved for the same reason: the other way round, one failure would
    // skip the remaining profiles.
    allSaved = Update(ProfilePath(i), saveProfile) && allSaved;
  }
  return allSaved;
}

bool ProfileFiles::WriteCurrentProfile(int profile) { return WriteSetting("CurrentProfile", profile); }

bool ProfileFiles::WriteDevice(int connected) { return WriteSetting("Device", connected); }

bool ProfileFiles::WriteFWVersion(int version) { return WriteSetting("FWVersion", version); }

// The value is written unchecked; an out-of-range CurrentProfile is only corrected to 0 by the
// next LoadAllSettings.
bool ProfileFiles::WriteSetting(std::string_view key, int value) {
  return Update(ConfigPath(), [&](sys::IniFile& config) { config.SetInt(kSettingSection, key, value); });
}

bool ProfileFiles::Update(const std::filesystem::path& file, const std::function<void(sys::IniFile&)>& change) {
  std::string problem;
  if (sys::UpdateIniFile(file, change, &problem)) return true;
  // The reason given by UpdateIniFile is preferred; the general text covers a failure that left
  // none, so no failed save goes unreported.
  trace.Diagnostic(problem.empty() ? file.string() + " could not be saved" : problem);
  return false;
}

}  // namespace brennic
