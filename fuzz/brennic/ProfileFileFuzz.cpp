// A profile file comes from disk, written by the configuration tool or by hand: any text
// loads into one profile record within its bounds, and what loads is saved and loaded back
// the same (the button records byte for byte). A file the import's check passes loads only
// values within their fields' ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "brennic/settings/ProfileFiles.h"
#include "brennic/settings/SettingRanges.h"
#include "brennic/settings/SettingsBlock.h"
#include "platform/sys/IniFile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A record between two guard areas that must come out untouched.
struct Guarded {
  std::uint8_t before[64];
  brennic::ProfileRecord profile;
  std::uint8_t after[64];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > sys::IniFile::kMaxFileBytes) return 0;  // a larger file is never parsed
  const sys::IniFile file = sys::IniFile::Parse({reinterpret_cast<const char*>(data), size});
  Guarded g;
  std::memset(&g, 0xA5, sizeof g);
  brennic::LoadProfile(file, g.profile);
  for (std::uint8_t b : g.before) Check(b == 0xA5);
  for (std::uint8_t b : g.after) Check(b == 0xA5);
  Check(std::memchr(g.profile.ProFileName, 0, sizeof g.profile.ProFileName) != nullptr);
  Check(std::memchr(g.profile.GameFile, 0, sizeof g.profile.GameFile) != nullptr);
  for (const brennic::ButtonRecord& b : g.profile.buttons) Check(b.eventCount <= brennic::kMacroEventCount);

  sys::IniFile saved = sys::IniFile::Parse("");
  brennic::StoreProfile(g.profile, saved);
  brennic::ProfileRecord again;
  std::memset(&again, 0, sizeof again);
  brennic::LoadProfile(sys::IniFile::Parse(saved.Text()), again);
  Check(std::memcmp(again.buttons, g.profile.buttons, sizeof again.buttons) == 0);
  Check(brennic::FieldText(again.ProFileName) == brennic::FieldText(g.profile.ProFileName));
  Check(again.TiltSpeed == g.profile.TiltSpeed);

  if (brennic::CheckProfileFile(file).empty()) {
    const brennic::ProfileRecord& p = g.profile;
    Check(brennic::kPollingRateRange.Holds(p.PollingRate) && brennic::kCpiStepRange.Holds(p.CpiStep));
    Check(brennic::kPointerSpeedRange.Holds(p.MouseSpeed) && brennic::kAccelerationRange.Holds(p.Acceleration));
    Check(brennic::kSensitivityRange.Holds(p.Sensitivity_X) && brennic::kLightRange.Holds(p.LightIntensity));
    for (int l = 0; l < brennic::kLevelCount - 1; ++l) Check(brennic::kCpiLevelRange.Holds(p.CpiLevel_X[l]));
  }
  return 0;
}
