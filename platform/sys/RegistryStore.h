#pragma once
// The per-user registry: hierarchical keys holding named string values, under four roots.
// Everything lives in one text file in the user's configuration folder (never a machine-wide
// place, whatever the root is called), one "[root\key\path]" section per key followed by
// "name"="value" lines with C-style escapes. Key paths and value names compare ignoring ASCII
// case. Every change is a locked read-modify-write of the whole file, replaced atomically, so
// two programs writing at the same time keep both their changes and a reader never sees half a
// file.

#include <filesystem>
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
  static constexpr std::size_t kMaxFileBytes = 16u << 20;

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
  struct Snapshot {
    bool ok = false;
    Contents contents;
  };
  Snapshot Read() const;
  template <typename Change>
  bool Modify(Change&& change);

  std::filesystem::path file_;
};

}  // namespace sys
