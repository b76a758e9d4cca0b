#include "platform/sys/RegistryStore.h"

#include <cstdlib>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Hex.h"

namespace sys {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Root name and path components joined by single backslashes, empty components dropped.
std::string FullPath(RegistryRoot root, std::string_view path) {
  std::string full(RegistryRootName(root));
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      full += '\\';
      full += path.substr(start, end - start);
    }
    start = end + 1;
  }
  return full;
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      AppendHexByte(out, byte);
    } else {
      out += c;
    }
  }
  out += '"';
}

// Reads a quoted string at `pos`; advances past it.
std::optional<std::string> TakeQuoted(std::string_view line, std::size_t& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = pos + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      pos = i + 1;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= line.size()) return std::nullopt;
    if (line[i] == '"' || line[i] == '\\') {
      out += line[i];
    } else if (line[i] == 'x' && i + 2 < line.size() && HexDigitValue(line[i + 1]) >= 0 &&
               HexDigitValue(line[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(line[i + 1]) * 16 + HexDigitValue(line[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

RegistryStore::Key* FindKey(std::vector<RegistryStore::Key>& keys, std::string_view full) {
  for (auto& key : keys) {
    if (SameName(key.path, full)) return &key;
  }
  return nullptr;
}

const RegistryStore::Key* FindKey(const std::vector<RegistryStore::Key>& keys, std::string_view full) {
  for (const auto& key : keys) {
    if (SameName(key.path, full)) return &key;
  }
  return nullptr;
}

RegistryStore::Key& KeyFor(std::vector<RegistryStore::Key>& keys, std::string full) {
  if (RegistryStore::Key* key = FindKey(keys, full)) return *key;
  keys.push_back({std::move(full), {}, {}});
  return keys.back();
}

}  // namespace

std::string_view RegistryRootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::kClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegistryRoot::kCurrentUser: return "HKEY_CURRENT_USER";
    case RegistryRoot::kLocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::kCurrentConfig: return "HKEY_CURRENT_CONFIG";
  }
  return "HKEY_LOCAL_MACHINE";
}

RegistryStore::RegistryStore(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path RegistryStore::PathFor(std::string_view xdgConfigHome, std::string_view home,
                                             std::string_view folder) {
  std::filesystem::path base;
  if (!xdgConfigHome.empty() && xdgConfigHome.front() == '/') {
    base = xdgConfigHome;
  } else if (!home.empty() && home.front() == '/') {
    base = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return base / folder / "registry";
}

std::filesystem::path RegistryStore::DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  return PathFor(xdg ? xdg : "", home ? home : "", kUserFolder);
}

RegistryStore::Contents RegistryStore::ParseText(std::string_view text) {
  Contents contents;
  Key* current = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = &KeyFor(contents.keys, std::string(line.substr(1, line.size() - 2)));
      continue;
    }
    const auto keepAsItIs = [&] { (current ? current->otherLines : contents.leadingLines).emplace_back(line); };
    if (current == nullptr) {
      keepAsItIs();
      continue;
    }
    std::size_t pos = 0;
    std::optional<std::string> name = TakeQuoted(line, pos);
    std::optional<std::string> value;
    if (name && pos < line.size() && line[pos] == '=') value = TakeQuoted(line, ++pos);
    bool duplicate = false;
    if (value && pos == line.size()) {
      for (const auto& existing : current->values) duplicate |= SameName(existing.first, *name);
    }
    if (!value || pos != line.size() || duplicate) {
      keepAsItIs();
      continue;
    }
    current->values.emplace_back(std::move(*name), std::move(*value));
  }
  return contents;
}

std::string RegistryStore::FormatText(const Contents& contents) {
  std::string text;
  if (contents.leadingLines.empty()) text = "; per-user settings store\n";
  for (const std::string& line : contents.leadingLines) text += line + '\n';
  for (const Key& key : contents.keys) {
    text += '[';
    // Key paths are the programs' own texts; a line break would split the section line.
    for (const char c : key.path) text += c == '\n' ? '_' : c;
    text += "]\n";
    for (const auto& [name, value] : key.values) {
      AppendQuoted(text, name);
      text += '=';
      AppendQuoted(text, value);
      text += '\n';
    }
    for (const std::string& line : key.otherLines) text += line + '\n';
  }
  return text;
}

RegistryStore::Snapshot RegistryStore::Read() const {
  Snapshot snapshot;
  FileContent content = ReadFileLimited(file_, kMaxFileBytes);
  if (content.status == FileStatus::kUnreadable) return snapshot;
  snapshot.ok = true;
  if (content.status == FileStatus::kRead) snapshot.contents = ParseText(content.data);
  return snapshot;
}

template <typename Change>
bool RegistryStore::Modify(Change&& change) {
  if (file_.empty() || !MakeDirectories(file_.parent_path(), 0700)) return false;
  std::filesystem::path lockPath = file_;
  lockPath += ".lock";
  const std::optional<FileLock> lock = FileLock::Acquire(lockPath);
  if (!lock) return false;
  Snapshot snapshot = Read();
  if (!snapshot.ok) return false;  // never replace a store we could not read
  change(snapshot.contents.keys);
  return WriteFileAtomically(file_, FormatText(snapshot.contents));
}

bool RegistryStore::KeyExists(RegistryRoot root, std::string_view path) const {
  return FindKey(Read().contents.keys, FullPath(root, path)) != nullptr;
}

bool RegistryStore::CreateKey(RegistryRoot root, std::string_view path) {
  if (KeyExists(root, path)) return true;
  return Modify([&](std::vector<Key>& keys) { KeyFor(keys, FullPath(root, path)); });
}

std::optional<std::string> RegistryStore::ReadValue(RegistryRoot root, std::string_view path,
                                                    std::string_view name) const {
  const Snapshot snapshot = Read();
  const Key* key = FindKey(snapshot.contents.keys, FullPath(root, path));
  if (key == nullptr) return std::nullopt;
  for (const auto& [valueName, value] : key->values) {
    if (SameName(valueName, name)) return value;
  }
  return std::nullopt;
}

bool RegistryStore::WriteValue(RegistryRoot root, std::string_view path, std::string_view name,
                               std::string_view value) {
  const NamedValue one[] = {{name, value}};
  return WriteValues(root, path, one);
}

bool RegistryStore::WriteValues(RegistryRoot root, std::string_view path, std::span<const NamedValue> values) {
  return Modify([&](std::vector<Key>& keys) {
    Key& key = KeyFor(keys, FullPath(root, path));
    for (const auto& [name, value] : values) {
      bool replaced = false;
      for (auto& [valueName, existing] : key.values) {
        if (SameName(valueName, name)) {
          existing = value;
          replaced = true;
          break;
        }
      }
      if (!replaced) key.values.emplace_back(std::string(name), std::string(value));
    }
  });
}

}  // namespace sys
