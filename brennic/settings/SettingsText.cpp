/*
 * Turns settings text or command words into a list of changes, applies such a list to a block, and
 * writes setting lines out as a file or a diff. Both parsers stop at the first refusal, so a
 * caller gets the whole list or an error, not part of a list. Only ApplySettingChanges touches a
 * block, and it takes the changes in order.
 */
#include "brennic/settings/SettingsText.h"

#include <algorithm>
#include <memory>

#include "platform/sys/Text.h"
#include "platform/sys/Utf8.h"

namespace brennic {

namespace {

// NUL is valid UTF-8, so decoding alone would let it through. Bad bytes show up as the replacement
// character.
bool IsText(std::string_view line) {
  if (line.find('\0') != std::string_view::npos) return false;
  const std::u32string chars = sys::DecodeUtf8(line);
  return std::find(chars.begin(), chars.end(), sys::kReplacementCharacter) == chars.end();
}

}  // namespace

Parsed<std::vector<SettingChange>> ParseSettingsText(std::string_view text) {
  using Result = Parsed<std::vector<SettingChange>>;
  if (text.size() > kMaxSettingsFileBytes) return Result::Fail("too large for a settings file");
  std::vector<SettingChange> changes;
  int number = 0;
  // `<=` also visits what follows the last newline: "a\n" gives "a", then an empty line at start
  // 2, and start 3 ends the loop.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::string where = "line " + std::to_string(++number) + ": ";
    if (!IsText(line)) return Result::Fail(where + "not text (a settings file is UTF-8 text)");
    line = sys::Trim(line);
    if (line.empty() || line.front() == '#') continue;
    const auto words = SplitSettingLine(line);
    if (!words) return Result::Fail(where + words.error);
    const ParsedSetting setting = ParseSetting(*words.value);
    if (!setting.change) return Result::Fail(where + setting.error);
    // `used` is also the index of the first word left over: with 3 used of 4, word [3] is named.
    if (setting.used != words.value->size()) {
      return Result::Fail(where + "'" + (*words.value)[setting.used] + "' follows a whole setting");
    }
    changes.push_back(*setting.change);
  }
  if (changes.empty()) return Result::Fail("no settings in the file");
  return Result::Ok(std::move(changes));
}

Parsed<std::vector<SettingChange>> ParseSetWords(std::span<const std::string> words) {
  using Result = Parsed<std::vector<SettingChange>>;
  std::vector<SettingChange> changes;
  std::size_t next = 0;
  while (next < words.size()) {
    // A last "set" with nothing after it is not skipped but parsed as a setting.
    if (words[next] == "set" && next + 1 < words.size()) ++next;
    const ParsedSetting setting = ParseSetting(words.subspan(next));
    if (!setting.change) return Result::Fail(setting.error);
    changes.push_back(*setting.change);
    next += setting.used;
  }
  if (changes.empty()) return Result::Fail("set needs a setting");
  return Result::Ok(std::move(changes));
}

std::optional<std::string> ApplySettingChanges(SettingsBlock& block, std::span<const SettingChange> changes) {
  // One copy serves both the way back after a refusal and the comparison in MarkChanges.
  const auto before = std::make_unique<SettingsBlock>(block);
  for (const SettingChange& change : changes) {
    if (auto problem = ApplySettingChange(block, change)) {
      block = *before;
      return problem;
    }
  }
  MarkChanges(*before, block);
  return std::nullopt;
}

std::string FormatSettingsText(std::span<const SettingLine> lines) {
  // The header starts with '#', so ParseSettingsText skips it when the file is read back.
  std::string text = std::string(kSettingsFileHeader) + '\n';
  for (const SettingLine& line : lines) text += line.Text() + '\n';
  return text;
}

std::string DiffSettingLines(std::span<const SettingLine> a, std::span<const SettingLine> b) {
  std::string out;
  const auto find = [](std::span<const SettingLine> lines, const std::string& key) -> const SettingLine* {
    for (const SettingLine& line : lines) {
      if (SettingKey(line) == key) return &line;
    }
    return nullptr;
  };
  for (const SettingLine& line : a) {
    // Lines are matched by key, so a changed value comes out as a "-" and "+" pair at a's place.
    const SettingLine* other = find(b, SettingKey(line));
    if (other && *other == line) continue;
    out += "- " + line.Text() + '\n';
    if (other) out += "+ " + other->Text() + '\n';
  }
  for (const SettingLine& line : b) {
    if (!find(a, SettingKey(line))) out += "+ " + line.Text() + '\n';
  }
  return out;
}

}  // namespace brennic
