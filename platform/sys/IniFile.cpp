/*
 * Keeps an INI file as its original lines plus an index from lower-case names to line numbers, so
 * reads are lookups and writes touch single lines. Parse splits the text and Reindex builds the
 * index; Get finds a line there and parses it again for its value, and the typed getters build on
 * Get. The setters all end in SetString, which must leave index and lines in step. UpdateIniFile
 * wraps load, change and save in one lock, and the WriteProfile functions go through it.
 */
#include "platform/sys/IniFile.h"

#include <algorithm>
#include <cassert>
#include <climits>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Hex.h"
#include "platform/sys/Text.h"

namespace sys {

namespace {

enum class LineKind { kSection, kKey, kOther };

// Both views point into the line given to ParseLine, so they are valid only while that string is
// unchanged.
struct ParsedLine {
  LineKind kind = LineKind::kOther;
  std::string_view name;
  std::string_view value;
};

ParsedLine ParseLine(std::string_view line) {
  ParsedLine parsed;
  const std::string_view text = Trim(line);
  if (text.empty() || text.front() == ';') return parsed;
  if (text.front() == '[') {
    // The first ']' ends the name and what follows it is ignored: "[A] x" is section A. Without a
    // ']' the line counts as neither section nor key, even with a '=' in it.
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return parsed;
    parsed.kind = LineKind::kSection;
    parsed.name = Trim(text.substr(1, close - 1));
    return parsed;
  }
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return parsed;
  parsed.name = Trim(text.substr(0, eq));
  if (parsed.name.empty()) return parsed;
  std::string_view value = Trim(text.substr(eq + 1));
  // The length test keeps a lone quote from matching itself as both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  parsed.kind = LineKind::kKey;
  parsed.value = value;
  return parsed;
}

// Reads an optional sign and then digits up to the first other character: "12px" gives 12, "-"
// gives 0.
int ParseLeadingInt(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The cap is one above INT_MAX, the magnitude of INT_MIN, so "-2147483648" is exact, while a
    // positive 2147483648 is cut to INT_MAX below. Capping at each digit also keeps a long number
    // from overflowing.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

std::string Sanitised(std::string_view value) {
  std::string out(value);
  for (char& c : out) {
    if (c == '\n' || c == '\r' || c == '\0') c = ' ';
  }
  return out;
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
  IniFile file;
  // "a\nb" gives two lines and no final newline, "a\n" one line with it; Text() uses the flag to
  // give back the same bytes.
  file.finalNewline_ = text.empty() || text.back() == '\n';
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    file.lines_.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  file.crlf_ = !file.lines_.empty() && !file.lines_.front().empty() && file.lines_.front().back() == '\r';
  file.Reindex();
  return file;
}

IniFile IniFile::Load(const std::filesystem::path& path) {
  FileContent content = ReadFileLimited(path, kMaxFileBytes);
  IniFile file = content.status == FileStatus::kRead ? Parse(content.data) : IniFile();
  file.path_ = path;
  file.bound_ = true;
  file.opened_ = content.status == FileStatus::kRead;
  file.writable_ = content.status != FileStatus::kUnreadable;
  if (!file.writable_) file.problem_ = path.string() + ": " + content.problem;
  return file;
}

void IniFile::Reindex() {
  sections_.clear();
  Section* current = nullptr;  // the section being read, when it is the first of its name
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine line = ParseLine(lines_[i]);
    if (line.kind == LineKind::kSection) {
      const auto [it, first] = sections_.try_emplace(Lower(line.name));
      // Under a repeated header `current` is null, so its keys are skipped until the next new
      // name.
      current = first ? &it->second : nullptr;
      if (current) current->header = current->lastKey = i;
    } else if (line.kind == LineKind::kKey && current) {
      // try_emplace keeps the first line of a repeated key, while lastKey still moves past the
      // repeat so that new keys go below it.
      current->keys.try_emplace(Lower(line.name), i);
      current->lastKey = i;
    }
  }
}

const IniFile::Section* IniFile::FindSection(std::string_view section) const {
  const auto it = sections_.find(Lower(section));
  return it == sections_.end() ? nullptr : &it->second;
}

std::size_t IniFile::FindKey(const Section& section, std::string_view key) {
  const auto it = section.keys.find(Lower(key));
  return it == section.keys.end() ? kNone : it->second;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const Section* found = FindSection(section);
  if (!found) return std::nullopt;
  const std::size_t at = FindKey(*found, key);
  if (at == kNone) return std::nullopt;
  return std::string(ParseLine(lines_[at]).value);
}

std::size_t IniFile::LineOf(std::string_view section, std::string_view key) const {
  const Section* found = FindSection(section);
  const std::size_t at = found ? FindKey(*found, key) : kNone;
  return at == kNone ? 0 : at + 1;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view fallback) const {
  std::optional<std::string> value = Get(section, key);
  return value ? std::move(*value) : std::string(fallback);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int fallback) const {
  const std::optional<std::string> value = Get(section, key);
  return value ? ParseLeadingInt(*value) : fallback;
}

bool IniFile::GetStruct(std::string_view section, std::string_view key, std::span<std::uint8_t> out) const {
  const std::optional<std::string> value = Get(section, key);
  if (!value || value->size() != 2 * (out.size() + 1)) return false;
  // The extra byte is the checksum. Decoding into a buffer first leaves `out` alone until the sum
  // is verified: for the bytes 01 and FF the sum 0x100 wraps to 00, so "01FF00" passes.
  std::vector<std::uint8_t> bytes(out.size() + 1);
  if (!ParseHexBytes(*value, bytes)) return false;
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < out.size(); ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
  if (sum != bytes.back()) return false;
  std::copy(bytes.begin(), bytes.end() - 1, out.begin());
  return true;
}

std::string IniFile::NewLine(std::string text) const {
  if (crlf_) text += '\r';
  return text;
}

void IniFile::SetString(std::string_view section, std::string_view key, std::string_view value) {
  assert(!key.empty() && key.find('=') == std::string_view::npos);
  assert(section.find(']') == std::string_view::npos);
  const std::string clean = Sanitised(value);
  const std::string name = Lower(key);
  const auto it = sections_.find(Lower(section));
  if (it == sections_.end()) {
    lines_.push_back(NewLine("[" + std::string(section) + "]"));
    lines_.push_back(NewLine(std::string(key) + "=" + clean));
    finalNewline_ = true;
    Section& added = sections_[Lower(section)];
    added.header = lines_.size() - 2;
    added.lastKey = lines_.size() - 1;
    added.keys.emplace(name, added.lastKey);
    return;
  }
  Section& found = it->second;
  const std::size_t at = FindKey(found, key);
  if (at != kNone) {
    std::string& line = lines_[at];
    // The line is rebuilt from name and value alone, so its '\r' has to be noted here and put
    // back. The line count stays the same, and the index with it.
    const bool hadCr = !line.empty() && line.back() == '\r';
    // Keeps the key's spelling as found in the file.
    std::string rewritten = std::string(ParseLine(line).name) + "=" + clean;
    if (hadCr) rewritten += '\r';
    line = std::move(rewritten);
    return;
  }
  // After the last key of the section, so blank lines before the next section stay there.
  const std::size_t insertAt = found.lastKey + 1;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), NewLine(std::string(key) + "=" + clean));
  // An added last line shifts nothing, so two index updates suffice. Anywhere else the later line
  // numbers are stale and Reindex rebuilds them; it clears the map, so `found` must not be used
  // afterwards.
  if (insertAt + 1 == lines_.size()) {
    finalNewline_ = true;
    found.keys.emplace(name, insertAt);
    found.lastKey = insertAt;
  } else {
    Reindex();  // the lines after it moved
  }
}

void IniFile::SetInt(std::string_view section, std::string_view key, int value) {
  SetString(section, key, std::to_string(value));
}

void IniFile::SetStruct(std::string_view section, std::string_view key, std::span<const std::uint8_t> data) {
  std::string text = HexBytes(data, '\0', HexCase::kUpper);
  std::uint8_t sum = 0;
  for (const std::uint8_t b : data) sum = static_cast<std::uint8_t>(sum + b);
  AppendHexByte(text, sum, HexCase::kUpper);
  SetString(section, key, text);
}

std::string IniFile::Text() const {
  std::string text;
  std::size_t size = 0;
  for (const std::string& line : lines_) size += line.size() + 1;
  text.reserve(size);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i != 0) text += '\n';
    text += lines_[i];
  }
  if (finalNewline_ && !lines_.empty()) text += '\n';
  return text;
}

bool IniFile::Save(std::string* problem) const {
  if (!bound_ || !writable_) {
    if (problem) *problem = bound_ ? problem_ : "the text is bound to no file";
    return false;
  }
  return WriteFileAtomically(path_, Text(), Durability::kSynced, problem);
}

bool UpdateIniFile(const std::filesystem::path& file, const std::function<void(IniFile&)>& change,
                   std::string* problem) {
  std::filesystem::path lockFile = file;
  lockFile += ".lock";
  // The lock sits on a separate file because Save replaces the INI file, and a lock on that would
  // stay with the replaced one. Loading after locking lets `change` see the latest write. A nested
  // call for the same file from `change` would wait on this lock until Acquire gives up.
  const std::optional<FileLock> lock = FileLock::Acquire(lockFile, problem);
  if (!lock) return false;
  IniFile ini = IniFile::Load(file);
  // Also runs on the empty document of an unreadable file; Save then refuses, so the edit is
  // dropped.
  change(ini);
  return ini.Save(problem);
}

bool WriteProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value, std::string* problem) {
  return UpdateIniFile(
      file, [&](IniFile& ini) { ini.SetString(section, key, value); }, problem);
}

bool WriteProfileInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int value,
                     std::string* problem) {
  return WriteProfileString(file, section, key, std::to_string(value), problem);
}

}  // namespace sys
