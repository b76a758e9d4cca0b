#pragma once
// config.ini and the five profile files in the application directory: loading them into the
// working settings block and saving the block back. Every file is replaced whole through a
// temporary file, so an interrupted save leaves the previous file, and every save is one locked
// load-change-replace (sys::UpdateIniFile), so writers in other threads and programs lose
// nothing.
//
// config.ini, section Setting: CurrentProfile, MouseType, MouseColor (written by a full save),
// Device and FWVersion (read by other programs). Profile i lives in config/Default<i>.gmp with
// one section, Setting, holding the record's keys in record order.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "brennic/settings/MouseSettings.h"
#include "brennic/settings/SettingsBlock.h"
#include "platform/sys/IniFile.h"

namespace brennic {

inline constexpr std::string_view kSettingSection = "Setting";

class ProfileFiles {
public:
  ProfileFiles(std::filesystem::path appDir, MouseSettings& mouse);

  std::filesystem::path ConfigPath() const;
  std::filesystem::path ProfilePath(int index) const;

  // Reads config.ini and the profile files into `block` (reset it first). A missing profile
  // file gives a new profile; so does one that cannot be read, and a diagnostic names it and
  // says why. A missing or out-of-range CurrentProfile becomes 0, so the
  // current profile is always a valid index afterwards; the registry's pointer settings
  // then replace that profile's own.
  void LoadAllSettings(SettingsBlock& block);

  // The current profile's pointer settings to the registry, the Setting keys of config.ini,
  // then the five profile files (in config/, made 0700 when missing). False when a file could
  // not be written (the others are still attempted); a diagnostic names each and says why.
  [[nodiscard]] bool SaveAllSettings(const SettingsBlock& block);

  [[nodiscard]] bool WriteCurrentProfile(int profile);
  [[nodiscard]] bool WriteDevice(int connected);
  [[nodiscard]] bool WriteFWVersion(int version);

private:
  bool WriteSetting(std::string_view key, int value);
  // One locked change of one file; a failure is told as a diagnostic naming the file.
  bool Update(const std::filesystem::path& file, const std::function<void(sys::IniFile&)>& change);

  std::filesystem::path appDir_;
  MouseSettings& mouse_;
};

// One profile from the Setting section of a profile file. Missing int keys give -1, missing
// byte keys 255, missing texts "". A button whose entry is missing or damaged gets the
// record a new profile has for it; more than 40 events are cut to 40.
void LoadProfile(const sys::IniFile& file, ProfileRecord& profile);
// A profile file checked before its values are used elsewhere (brennicctl import): every
// numeric key a whole decimal number in its field's range (SettingRanges.h; a missing key counts
// as the value LoadProfile gives it), no text with a NUL. One line per bad value, "line N: KEY=
// VALUE is ...", in file order; none when the file passes.
std::vector<std::string> CheckProfileFile(const sys::IniFile& file);
// The same for the keys of config.ini that are used (CurrentProfile).
std::vector<std::string> CheckConfigFile(const sys::IniFile& file);
// The profile's keys into the Setting section, in record order.
void StoreProfile(const ProfileRecord& profile, sys::IniFile& file);

}  // namespace brennic
