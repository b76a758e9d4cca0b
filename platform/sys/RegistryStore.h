#pragma once
// The per-user registry: hierarchical keys holding named string values, under four roots.
// Everything lives in one text file in the user's configuration folder (never a machine-wide
// place, whatever the root is called), one "[root\key\path]" section per key followed by
// "name"="value" lines with C-style escapes. Key paths and value names compare ignoring ASCII
// case. Every change is a locked read-modify-write of the whole file, replaced atomically, so
// two programs writing at the same time keep both their changes and a reader never sees half a
// file. The file is parsed once per change of it (a replaced file is a new file), its keys and
// values indexed, and that parse serves every read until the file changes again.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

enum class RegistryRoot { kClassesRoot, kCurrentUser, kLocalMachine, kCurrentConfig };

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_CONFIG".
std::string_view RegistryRootName(RegistryRoot root);

class RegistryStore {
public:
  // The store holds a few pointer and media-player values. A larger file is not read (its
  // values read as missing) and not replaced; the reason is in LastProblem().
  static constexpr std::size_t kMaxFileBytes = 256u << 10;

  // `file` is the store; its lock file is `file` + ".lock" in the same folder.
  explicit RegistryStore(std::filesystem::path file);

  // <config home>/<folder>/registry, where the config home is $XDG_CONFIG_HOME when it is an
  // absolute path, else $HOME/.config. Empty when neither is usable.
  static std::filesystem::path PathFor(std::string_view xdgConfigHome, std::string_view home, std::string_view folder);
  // The store every program of the user shares, so a pointer setting changed by one is the
  // one the other reads: PathFor(kUserFolder) with this process's environment. Programs
  // take this path and never choose a folder of their own.
  static constexpr std::string_view kUserFolder = "desktop-settings";
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& File() const { return file_; }
  // Why the last read or write of the store failed (naming the file); empty when it did not.
  std::string LastProblem() const;

  bool KeyExists(RegistryRoot root, std::string_view path) const;
  [[nodiscard]] bool CreateKey(RegistryRoot root, std::string_view path);
  std::optional<std::string> ReadValue(RegistryRoot root, std::string_view path, std::string_view name) const;
  // Creates the key when it is missing.
  [[nodiscard]] bool WriteValue(RegistryRoot root, std::string_view path, std::string_view name,
                                std::string_view value);
  // Several values of one key in one change.
  using NamedValue = std::pair<std::string_view, std::string_view>;
  [[nodiscard]] bool WriteValues(RegistryRoot root, std::string_view path, std::span<const NamedValue> values);

  struct Key {
    std::string path;  // root name, backslash, key path
    std::vector<std::pair<std::string, std::string>> values;
    // Lines of the key's section that are no value (notes, lines broken by hand, a value
    // named twice), kept as they were and written back after the values.
    std::vector<std::string> otherLines;
  };
  struct Contents {
    std::vector<std::string> leadingLines;  // before the first key, kept as they were
    std::vector<Key> keys;
  };
  // A store file's text. Lines end in LF or CR LF; nothing is dropped: what is no key or
  // value is kept for the next write (whose lines end in LF).
  static Contents ParseText(std::string_view text);
  static std::string FormatText(const Contents& contents);

private:
  struct Parsed;
  // The parse of the file as it is now (the cached one while the file is unchanged); null when
  // the file cannot be read.
  std::shared_ptr<const Parsed> Read() const;
  template <typename Change>
  bool Modify(Change&& change);
  void SetProblem(std::string problem) const;

  std::filesystem::path file_;
  mutable std::mutex mutex_;  // the cache and the problem: the store serves several threads
  mutable std::shared_ptr<const Parsed> cached_;
  mutable std::string problem_;
};

}  // namespace sys
