/*
 * Splits a full registry text into root and path, then reads and writes the values of that key
 * through the store. Open() settles root_, path_ and open_, and reads and writes fail until it has
 * succeeded. No value is kept here, so each read or write goes to the store again.
 */
#include "platform/sys/RegistryKey.h"

#include <array>

namespace sys {

namespace {

// Only `text` is raised to upper case, so `name` must already be upper case, as RegistryRootName()
// gives it.
bool StartsWithName(std::string_view text, std::string_view name) {
  if (text.size() < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != name[i]) return false;
  }
  return true;
}

}  // namespace

std::pair<RegistryRoot, std::string> RegistryKey::SplitPath(std::string_view fullPath) {
  static constexpr std::array kRoots = {RegistryRoot::kLocalMachine, RegistryRoot::kCurrentUser,
                                        RegistryRoot::kCurrentConfig, RegistryRoot::kClassesRoot};
  for (const RegistryRoot root : kRoots) {
    const std::string_view name = RegistryRootName(root);
    if (!StartsWithName(fullPath, name)) continue;
    const std::string_view rest = fullPath.substr(name.size());
    if (rest.empty()) return {root, std::string()};
    // A root name counts only as a whole component: "HKEY_CURRENT_USERS\A" goes on with 'S', so it
    // ends up whole as a path under kLocalMachine.
    if (rest.front() == '\\') return {root, std::string(rest.substr(1))};
  }
  return {RegistryRoot::kLocalMachine, std::string(fullPath)};
}

bool RegistryKey::Open(std::string_view fullPath) {
  auto [root, path] = SplitPath(fullPath);
  return Open(root, path);
}

bool RegistryKey::Open(RegistryRoot root, std::string_view path) {
  Close();
  root_ = root;
  path_ = std::string(path);
  open_ = store_->KeyExists(root, path) || store_->CreateKey(root, path);
  return open_;
}

std::optional<std::string> RegistryKey::ReadString(std::string_view name, std::size_t bufferSize) const {
  if (!open_) return std::nullopt;
  std::optional<std::string> value = store_->ReadValue(root_, path_, name);
  // A value of 7 bytes needs a bufferSize of 8; a longer one is refused, not cut short.
  if (!value || value->size() + 1 > bufferSize) return std::nullopt;
  return value;
}

bool RegistryKey::WriteString(std::string_view name, std::string_view value) {
  return open_ && store_->WriteValue(root_, path_, name, value);
}

}  // namespace sys
