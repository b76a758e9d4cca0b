// The display settings record lies in config.ini, which other programs write: any text reads
// into the record whole or leaves it as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "brennic/core/OsdLink.h"
#include "platform/sys/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > sys::IniFile::kMaxFileBytes) return 0;  // a larger file is never parsed
  const sys::IniFile ini = sys::IniFile::Parse({reinterpret_cast<const char*>(data), size});
  brennic::OsdSetting setting;
  std::memset(&setting, 0x5A, sizeof setting);
  const brennic::OsdSetting before = setting;
  if (brennic::ReadOsdSetting(ini, setting)) {
    // What was read is what a save of it writes.
    sys::IniFile saved = sys::IniFile::Parse("");
    saved.SetStruct(brennic::kOsdSettingSection, brennic::kOsdSettingKey,
                    {reinterpret_cast<const std::uint8_t*>(&setting), sizeof setting});
    brennic::OsdSetting again{};
    if (!brennic::ReadOsdSetting(saved, again) || std::memcmp(&again, &setting, sizeof again) != 0) std::abort();
    (void)brennic::OsdConfigParam(setting);
  } else if (std::memcmp(&before, &setting, sizeof setting) != 0) {
    std::abort();
  }
  return 0;
}
