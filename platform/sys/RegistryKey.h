#pragma once
// One open registry key at a time, addressed by a full text such as
// "HKEY_CURRENT_USER\\Control Panel\\Mouse". The root names HKEY_LOCAL_MACHINE,
// HKEY_CURRENT_USER, HKEY_CURRENT_CONFIG and HKEY_CLASSES_ROOT are recognised ignoring case;
// any other text is a path under HKEY_LOCAL_MACHINE, whole. Opening a key that does not exist
// creates it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/RegistryStore.h"

namespace sys {

class RegistryKey {
public:
  explicit RegistryKey(RegistryStore& store) : store_(&store) {}

  // Closes the key held before, then opens or creates this one.
  [[nodiscard]] bool Open(std::string_view fullPath);
  [[nodiscard]] bool Open(RegistryRoot root, std::string_view path);
  void Close() { open_ = false; }
  bool IsOpen() const { return open_; }

  RegistryRoot Root() const { return root_; }
  const std::string& Path() const { return path_; }

  // The value as text, when it exists and fits a buffer of `bufferSize` bytes with its
  // terminating NUL.
  std::optional<std::string> ReadString(std::string_view name, std::size_t bufferSize) const;
  [[nodiscard]] bool WriteString(std::string_view name, std::string_view value);

  // Splits a full text into root and path as Open() does.
  static std::pair<RegistryRoot, std::string> SplitPath(std::string_view fullPath);

private:
  RegistryStore* store_;
  bool open_ = false;
  RegistryRoot root_ = RegistryRoot::kLocalMachine;
  std::string path_;
};

}  // namespace sys
