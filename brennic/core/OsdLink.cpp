/*
 * Turns stored settings and received bytes into checked values: both file readers share one
 * decoder, and message text is bounded by its record.
 */
#include "brennic/core/OsdLink.h"

#include <cstring>
#include <span>

namespace brennic {

bool ReadOsdSetting(const std::filesystem::path& configFile, OsdSetting& out) {
  return ReadOsdSetting(sys::IniFile::Load(configFile), out);
}

bool ReadOsdSetting(const sys::IniFile& ini, OsdSetting& out) {
  // Filled as a copy, so a failed read cannot leave `out` half written.
  OsdSetting read = out;
  if (!ini.GetStruct(kOsdSettingSection, kOsdSettingKey,
                     std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(&read), sizeof read))) {
    return false;
  }
  out = read;
  return true;
}

LPARAM OsdConfigParam(const OsdSetting& setting) {
  // Unsigned, so a first word from 0x8000 up does not turn negative in the shift; words 1 and 2
  // give 0x00010002.
  return static_cast<LPARAM>((static_cast<std::uint32_t>(setting.displayWord1) << 16) | setting.displayWord2);
}

std::optional<std::string> DisplayMessageText(const COPYDATASTRUCT& data) {
  if (data.cbData != kDisplayMessageRecordBytes || !data.lpData) return std::nullopt;
  const char* text = static_cast<const char*>(data.lpData) + 1;
  const std::size_t room = kDisplayMessageRecordBytes - 1;
  // Without a NUL, all 150 bytes are text.
  const void* end = std::memchr(text, '\0', room);
  return std::string(text, end ? static_cast<const char*>(end) - text : room);
}

}  // namespace brennic
