// Any bytes as an INI file: reads never fail hard, and a written value reads back while the
// rest of the document keeps its values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/sys/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sys::IniFile ini = sys::IniFile::Parse(text);

  const std::string before = ini.GetString("Setting", "MouseType", "<none>");
  (void)ini.GetInt("Setting", "CurrentProfile", -1);
  (void)ini.GetInt("setting", "mousecolor", -1);
  std::uint8_t record[452] = {};
  (void)ini.GetStruct("Setting", "MacroKeyInfo0", record);
  std::uint8_t small[3] = {};
  (void)ini.GetStruct("OSDSetting", "config", small);

  ini.SetInt("Setting", "CurrentProfile", 3);
  const std::uint8_t bytes[] = {0x00, 0x7F, 0xFF};
  ini.SetStruct("Setting", "MacroKeyInfo1", bytes);

  const sys::IniFile again = sys::IniFile::Parse(ini.Text());
  if (again.GetInt("Setting", "CurrentProfile", -1) != 3) std::abort();
  std::uint8_t back[3] = {};
  if (!again.GetStruct("Setting", "MacroKeyInfo1", back) || back[1] != 0x7F) std::abort();
  if (again.GetString("Setting", "MouseType", "<none>") != before) std::abort();
  return 0;
}
