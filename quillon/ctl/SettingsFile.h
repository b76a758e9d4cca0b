#pragma once
// The settings file of quillonctl (export, import, diff): UTF-8 text, one setting a line in
// the form of MouseSettings.h ("dpi 1 2 1250"), blank lines and lines starting with '#'
// ignored. The value of "product" and "web" is the rest of the line. A line that names no
// setting, lacks its value or holds a value the setting does not take refuses the whole file,
// naming the line. See README.md beside this file.

#include "quillon/ctl/MouseSettings.h"

#include <string>
#include <string_view>
#include <vector>

namespace device {

inline constexpr const char* kSettingsFileHeader = "# quillonctl settings, format 1";
// A settings file is a few kilobytes; anything far larger is not one and is not read.
constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

struct ParsedSettings {
  std::vector<Change> changes;  // in the order of the lines
  std::string error;            // "line N: why", or empty
};
ParsedSettings ParseSettingsText(std::string_view text);
// The words of `quillonctl set` after "set": settings one after the other, each optionally
// led by another "set".
ParsedSettings ParseSetWords(std::span<const std::string> words);

// The line a change sets, in the form export writes.
SettingLine LineOf(const Change& change);
std::string FormatSettingsText(const std::vector<SettingLine>& lines);

}  // namespace device
