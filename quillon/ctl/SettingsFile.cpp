/*
 * Turns the text of a settings file or the words of a set command into a list of Change values,
 * and changes or setting lines back into text. Both parsers ask SettingWordCount how many words
 * follow a name and leave judging the values to ParseChange. The first error discards all changes
 * parsed so far, so a caller gets the complete list or none.
 */
#include "quillon/ctl/SettingsFile.h"

#include "platform/sys/Text.h"
#include "platform/sys/Utf8.h"
#include "quillon/ctl/FunctionNames.h"

#include <algorithm>

namespace device {
namespace {

// Takes up to count words off the front and leaves the trimmed remainder in rest: "dpi 1 2 1250"
// with count 1 gives "dpi" and "1 2 1250". The text is a view passed by value, so rest may be the
// same variable as the argument.
std::vector<std::string> SplitWords(std::string_view text, std::size_t count, std::string_view& rest) {
  std::vector<std::string> words;
  rest = sys::Trim(text);
  while (words.size() < count && !rest.empty()) {
    std::size_t end = rest.find_first_of(" \t");
    if (end == std::string_view::npos) end = rest.size();
    words.emplace_back(rest.substr(0, end));
    rest = sys::Trim(rest.substr(end));
  }
  return words;
}

// Bytes that are not UTF-8 show up as the replacement character after decoding, so a line that
// really contains that character is refused too.
bool IsText(std::string_view line) {
  if (line.find('\0') != std::string_view::npos) return false;
  const std::u32string chars = sys::DecodeUtf8(line);
  return std::find(chars.begin(), chars.end(), sys::kReplacementCharacter) == chars.end();
}

}  // namespace

ParsedSettings ParseSettingsText(std::string_view text) {
  ParsedSettings parsed;
  int number = 0;
  // The end position itself is allowed, so a last line without a newline is read and an empty text
  // still passes once.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    const std::string where = "line " + std::to_string(++number) + ": ";
    // Tested before comments are skipped, so they must be valid text as well.
    if (!IsText(line)) return {{}, where + "not text (a settings file is UTF-8 text)"};
    line = sys::Trim(line);
    if (line.empty() || line.front() == '#') continue;
    std::string_view rest;
    const std::vector<std::string> name = SplitWords(line, 1, rest);
    const auto count = SettingWordCount(name[0]);
    if (!count) return {{}, where + "unknown setting '" + name[0] + "' (" + SettingNames() + ")"};
    // The last word is the rest of the line, so that texts may hold blanks.
    std::vector<std::string> words = SplitWords(rest, *count - 1, rest);
    // A setting with a single word gets its value even when that is empty; a longer one with
    // nothing left goes to ParseChange a word short.
    if (!rest.empty() || *count == 1) words.emplace_back(rest);
    ParsedChange change = ParseChange(name[0], words);
    if (!change.change) return {{}, where + change.error};
    parsed.changes.push_back(std::move(*change.change));
  }
  if (parsed.changes.empty()) return {{}, "no settings in the file"};
  return parsed;
}

ParsedSettings ParseSetWords(std::span<const std::string> words) {
  ParsedSettings parsed;
  std::size_t next = 0;
  while (next < words.size()) {
    // A "set" at the very end is not skipped and is looked up as a name.
    if (words[next] == "set" && next + 1 < words.size()) ++next;
    const std::string& name = words[next];
    const auto count = SettingWordCount(name);
    if (!count) return {{}, "unknown setting '" + name + "' (" + SettingNames() + ")"};
    const std::size_t available = std::min(*count, words.size() - next - 1);
    ParsedChange change = ParseChange(name, words.subspan(next + 1, available));
    if (!change.change) return {{}, change.error};
    parsed.changes.push_back(std::move(*change.change));
    // For "dpi 1 2 1250 set rate 500" next goes from 0 to 4, skips "set" to 5 and ends at 7.
    next += 1 + *count;
  }
  if (parsed.changes.empty()) return {{}, "set needs a setting (" + SettingNames() + ")"};
  return parsed;
}

SettingLine LineOf(const Change& c) {
  const std::string profile = std::to_string(c.profile + 1);
  const std::string level = std::to_string(c.index + 1);
  switch (c.what) {
    case Change::What::Button: return {"button " + profile + ' ' + kButtonNames[static_cast<std::size_t>(c.index)], FunctionWord(c.code)};
    case Change::What::Dpi: return {"dpi " + profile + ' ' + level, std::to_string(kDpiLadder[static_cast<std::size_t>(c.number)])};
    case Change::What::DpiOn: return {"dpi-on " + profile + ' ' + level, c.number ? "on" : "off"};
    // Here the level is the value and not part of the key, so a profile has one such line.
    case Change::What::DpiCurrent: return {"dpi-current " + profile, level};
    case Change::What::Rate: return {"rate", std::to_string(c.number)};
    case Change::What::Light: return {"light", c.number ? "on" : "off"};
    case Change::What::Product: return {"product", c.text};
    case Change::What::Web: return {"web", c.text};
  }
  return {};
}

std::string FormatSettingsText(const std::vector<SettingLine>& lines) {
  std::string text = std::string(kSettingsFileHeader) + '\n';
  for (const SettingLine& line : lines) text += line.Text() + '\n';
  return text;
}

}  // namespace device
