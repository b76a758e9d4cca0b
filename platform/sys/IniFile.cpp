#include "platform/sys/IniFile.h"

#include <algorithm>
#include <cassert>
#include <climits>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Hex.h"

namespace sys {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

enum class LineKind { kSection, kKey, kOther };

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
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  parsed.kind = LineKind::kKey;
  parsed.value = value;
  return parsed;
}

int ParseLeadingInt(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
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
  file.finalNewline_ = text.empty() || text.back() == '\n';
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    file.lines_.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  file.crlf_ = !file.lines_.empty() && !file.lines_.front().empty() && file.lines_.front().back() == '\r';
  return file;
}

IniFile IniFile::Load(const std::filesystem::path& path) {
  FileContent content = ReadFileLimited(path, kMaxFileBytes);
  IniFile file = content.status == FileStatus::kRead ? Parse(content.data) : IniFile();
  file.path_ = path;
  file.bound_ = true;
  file.opened_ = content.status == FileStatus::kRead;
  file.writable_ = content.status != FileStatus::kUnreadable;
  return file;
}

std::size_t IniFile::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine line = ParseLine(lines_[i]);
    if (line.kind == LineKind::kSection && SameName(line.name, section)) return i;
  }
  return kNone;
}

std::size_t IniFile::FindKey(std::size_t header, std::string_view key) const {
  for (std::size_t i = header + 1; i < lines_.size(); ++i) {
    const ParsedLine line = ParseLine(lines_[i]);
    if (line.kind == LineKind::kSection) break;
    if (line.kind == LineKind::kKey && SameName(line.name, key)) return i;
  }
  return kNone;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const std::size_t header = FindSection(section);
  if (header == kNone) return std::nullopt;
  const std::size_t at = FindKey(header, key);
  if (at == kNone) return std::nullopt;
  return std::string(ParseLine(lines_[at]).value);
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
  const std::size_t header = FindSection(section);
  if (header == kNone) {
    lines_.push_back(NewLine("[" + std::string(section) + "]"));
    lines_.push_back(NewLine(std::string(key) + "=" + clean));
    finalNewline_ = true;
    return;
  }
  const std::size_t at = FindKey(header, key);
  if (at != kNone) {
    std::string& line = lines_[at];
    const bool hadCr = !line.empty() && line.back() == '\r';
    // Keeps the key's spelling as found in the file.
    std::string rewritten = std::string(ParseLine(line).name) + "=" + clean;
    if (hadCr) rewritten += '\r';
    line = std::move(rewritten);
    return;
  }
  // After the last key of the section, so blank lines before the next section stay there.
  std::size_t insert_after = header;
  for (std::size_t i = header + 1; i < lines_.size(); ++i) {
    const LineKind kind = ParseLine(lines_[i]).kind;
    if (kind == LineKind::kSection) break;
    if (kind == LineKind::kKey) insert_after = i;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_after) + 1,
                NewLine(std::string(key) + "=" + clean));
  if (insert_after + 2 == lines_.size()) finalNewline_ = true;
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

bool IniFile::Save() const {
  if (!bound_ || !writable_) return false;
  return WriteFileAtomically(path_, Text());
}

bool UpdateIniFile(const std::filesystem::path& file, const std::function<void(IniFile&)>& change) {
  std::filesystem::path lockFile = file;
  lockFile += ".lock";
  const std::optional<FileLock> lock = FileLock::Acquire(lockFile);
  if (!lock) return false;
  IniFile ini = IniFile::Load(file);
  change(ini);
  return ini.Save();
}

bool WriteProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view value) {
  return UpdateIniFile(file, [&](IniFile& ini) { ini.SetString(section, key, value); });
}

bool WriteProfileInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int value) {
  return WriteProfileString(file, section, key, std::to_string(value));
}

}  // namespace sys
