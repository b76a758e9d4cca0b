#pragma once
// The settings file of brennicctl (export FILE, import FILE, diff): UTF-8 text, one setting line
// a line (SettingLines.h), words separated by blanks and double-quoted where they hold blanks;
// blank lines and lines starting with '#' ignored. A line that names no setting or holds a
// value the setting does not take refuses the whole file, naming the line.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brennic/settings/Parsed.h"
#include "brennic/settings/SettingLines.h"

namespace brennic {

inline constexpr std::string_view kSettingsFileHeader = "# brennicctl settings, format 1";
// Five profiles of settings are some tens of kilobytes; anything far larger is not a settings
// file and is not read.
inline constexpr std::size_t kMaxSettingsFileBytes = 256 * 1024;

// The changes of a file's lines, in order; "line N: why" when one is refused.
Parsed<std::vector<SettingChange>> ParseSettingsText(std::string_view text);
// The changes of `brennicctl set`'s words: settings one after the other, each optionally led
// by another "set".
Parsed<std::vector<SettingChange>> ParseSetWords(std::span<const std::string> words);

// The changes made in turn to `block`, then its change flags for what they altered
// (MarkChanges); the reason, and the block as it was, when one does not pass.
[[nodiscard]] std::optional<std::string> ApplySettingChanges(SettingsBlock& block,
                                                             std::span<const SettingChange> changes);

// The file's text: the header line, then the lines.
std::string FormatSettingsText(std::span<const SettingLine> lines);
// Only what differs between `a` and `b`, setting by setting: "- LINE" as a has it, "+ LINE" as
// b has it, in a's order, then the lines b alone has. Empty when they are the same.
std::string DiffSettingLines(std::span<const SettingLine> a, std::span<const SettingLine> b);

}  // namespace brennic
