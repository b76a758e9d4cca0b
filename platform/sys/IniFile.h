#pragma once
// Private-profile (INI) files, with the semantics that the programs sharing config.ini and
// the profile files rely on:
// - section and key names compare ignoring ASCII case; the first matching section and, in it,
//   the first matching key win; lines before the first section, comment lines (';') and
//   lines without '=' are not keys;
// - names and values are trimmed; a value wrapped in matching quotes loses them;
// - a missing file or key gives the caller's default;
// - integers are decimal text; a value that does not start with a number reads as 0;
// - a structure is two hexadecimal digits per byte followed by a one-byte checksum (the sum
//   of the bytes); a read with a wrong length, a bad digit or a wrong checksum fails and
//   leaves the caller's buffer as it was.
// Writes change only the line of the key (or add one line, or a section at the end) and keep
// every other byte of the file; Save() replaces the file atomically.
//
// Sections and keys are indexed once when the text is parsed, so a lookup costs the same in
// a file of ten lines or of ten thousand.
//
// Several writers share these files (the monitor's threads, the configuration tool, the display
// program), so every change of a file is one locked step: UpdateIniFile holds an exclusive
// advisory lock (flock) on the lock file "<file>.lock" beside it from before the load until
// after the rename. Readers take no lock: the rename shows them the old file or the new one,
// whole.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sys {

class IniFile {
public:
  // Settings files are small (a profile file with its fifteen button records is about 16 KiB).
  // A larger file is treated as unreadable: reads give defaults, Problem() says why and Save()
  // refuses, so the file is never overwritten with what little was understood of it.
  static constexpr std::size_t kMaxFileBytes = 256u << 10;

  // A missing file loads as an empty document that Save() creates.
  static IniFile Load(const std::filesystem::path& path);
  // A document from text, bound to no file (Save() fails).
  static IniFile Parse(std::string_view text);

  // True when the file existed and was read whole.
  bool Opened() const { return opened_; }
  // Why a file that exists could not be read ("PATH: open: Permission denied", "PATH: larger
  // than ... bytes"); empty when it was read or is missing.
  const std::string& Problem() const { return problem_; }
  const std::filesystem::path& Path() const { return path_; }

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  std::string GetString(std::string_view section, std::string_view key, std::string_view fallback) const;
  int GetInt(std::string_view section, std::string_view key, int fallback) const;
  [[nodiscard]] bool GetStruct(std::string_view section, std::string_view key, std::span<std::uint8_t> out) const;
  // The line (from 1) that Get reads the key from, for messages about its value; 0 when none.
  std::size_t LineOf(std::string_view section, std::string_view key) const;

  // Section and key names are the program's own constants (no '=', ']' or line breaks).
  // Line breaks and NULs in a value become blanks, so a value cannot add lines to the file.
  void SetString(std::string_view section, std::string_view key, std::string_view value);
  void SetInt(std::string_view section, std::string_view key, int value);
  void SetStruct(std::string_view section, std::string_view key, std::span<const std::uint8_t> data);

  std::string Text() const;
  // False, with the reason in `problem` when given, when the file was unreadable (Problem())
  // or cannot be replaced.
  [[nodiscard]] bool Save(std::string* problem = nullptr) const;

private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The first section of a name (later ones of the same name are never read) and its keys.
  struct Section {
    std::size_t header = 0;   // line of its header
    std::size_t lastKey = 0;  // line of its last key, the header when it has none
    // Lower-case name -> line of its first key.
    std::unordered_map<std::string, std::size_t> keys;
  };
  void Reindex();
  const Section* FindSection(std::string_view section) const;
  // The line of `key` in `section`, or kNone.
  static std::size_t FindKey(const Section& section, std::string_view key);
  std::string NewLine(std::string text) const;

  std::filesystem::path path_;
  std::string problem_;
  bool bound_ = false;    // has a file to save to
  bool opened_ = false;   // the file existed and was read
  bool writable_ = true;  // false when the file exists but could not be read whole
  bool crlf_ = false;     // new lines follow the file's line ends
  bool finalNewline_ = true;
  std::vector<std::string> lines_;  // without '\n'; a CRLF file's lines keep their '\r'
  // Lower-case name -> its first section.
  std::unordered_map<std::string, Section> sections_;
};

// Loads `file` under its lock, lets `change` edit it and saves it before the lock is let go.
// False, with the reason in `problem` when given, when the lock cannot be had (FileLock), or
// the file cannot be read or written.
[[nodiscard]] bool UpdateIniFile(const std::filesystem::path& file, const std::function<void(IniFile&)>& change,
                                 std::string* problem = nullptr);

// One value into one file, as one UpdateIniFile step.
[[nodiscard]] bool WriteProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                                      std::string_view value, std::string* problem = nullptr);
[[nodiscard]] bool WriteProfileInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                                   int value, std::string* problem = nullptr);

}  // namespace sys
