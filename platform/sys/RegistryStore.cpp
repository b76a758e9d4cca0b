/*
 * Keeps the registry in one text file, parsed as a whole and written back as a whole. A lookup
 * calls Read(), which hands out the cached parse or makes a new one, and searches it through its
 * index. A change goes through Modify(), which takes the file lock, reads, edits a copy and
 * replaces the file. A write leaves the cache alone: the next Read() sees another file identity
 * and parses again. The mutex guards just the cache and the problem text, while the lock file
 * keeps writers apart.
 */
#include "platform/sys/RegistryStore.h"

#include <sys/stat.h>

#include <cstdlib>
#include <unordered_map>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Hex.h"
#include "platform/sys/SettingsFolder.h"
#include "platform/sys/Text.h"

namespace sys {

namespace {

// Root name and path components joined by single backslashes, empty components dropped.
std::string FullPath(RegistryRoot root, std::string_view path) {
  std::string full(RegistryRootName(root));
  std::size_t start = 0;
  // Runs once more when `start` equals the size, which ends a path with a trailing backslash
  // cleanly. "\A\\B\" under kCurrentUser becomes "HKEY_CURRENT_USER\A\B", so differently written
  // paths meet in one key.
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
    // Unsigned, because a plain char may be negative from 0x80 up and would then pass for a
    // control character. UTF-8 bytes are written as they are; a line feed must be escaped, since
    // the parser works line by line.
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
      // "\x41" gives 4 * 16 + 1 = 65, the letter A. The two digits are skipped here and the loop
      // steps over the 'x'.
      out += static_cast<char>(HexDigitValue(line[i + 1]) * 16 + HexDigitValue(line[i + 2]));
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Compares along the whole list, since Modify() edits a plain copy without the index. The
// reference holds only until another key is added to `keys`.
RegistryStore::Key& KeyFor(std::vector<RegistryStore::Key>& keys, std::string full) {
  for (auto& key : keys) {
    if (SameName(key.path, full)) return key;
  }
  keys.push_back({std::move(full), {}, {}});
  return keys.back();
}

// Where each key and each of its values is, by lower-case name: the first of a name wins.
struct Index {
  // Positions rather than pointers, because the vectors they refer to move their elements as they
  // grow.
  std::unordered_map<std::string, std::size_t> keys;
  std::vector<std::unordered_map<std::string, std::size_t>> values;  // per key

  std::size_t KeyFor(RegistryStore::Contents& contents, std::string_view path) {
    // The position offered is the one the new key gets from the push_back below. `values` grows in
    // the same step, so entry n of it always belongs to key n. A section that appears twice yields
    // the first position, and its lines join the first section.
    const auto [it, added] = keys.try_emplace(Lower(path), contents.keys.size());
    if (added) {
      contents.keys.push_back({std::string(path), {}, {}});
      values.emplace_back();
    }
    return it->second;
  }
};

// The identity of a file's contents: a replaced file is a new inode, a file written in place a
// new modification time or size.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& file) {
  struct stat st {};
  // No identity for a missing file, so Read() has nothing to compare and does not cache that
  // state.
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, st.st_size,
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace

std::string_view RegistryRootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::kClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegistryRoot::kCurrentUser: return "HKEY_CURRENT_USER";
    case RegistryRoot::kLocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::kCurrentConfig: return "HKEY_CURRENT_CONFIG";
  }
  // Reached only by a value outside the enumeration, such as one cast from a number.
  return "HKEY_LOCAL_MACHINE";
}

RegistryStore::RegistryStore(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path RegistryStore::PathFor(std::string_view xdgConfigHome, std::string_view home,
                                             std::string_view folder) {
  std::filesystem::path base;
  // A relative XDG_CONFIG_HOME is passed over: "conf" with the home "/home/u" gives
  // "/home/u/.config", then the folder and "registry".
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
  // An unset variable is a null pointer, from which a string_view must not be made.
  return PathFor(xdg ? xdg : "", home ? home : "", kUserFolder);
}

namespace {

// ParseText with the index it builds on the way, so no line is compared with all before it.
RegistryStore::Contents ParseIndexed(std::string_view text, Index& index) {
  RegistryStore::Contents contents;
  // The section being filled, as a position in contents.keys; none until the first section line,
  // and until then lines go to leadingLines.
  std::optional<std::size_t> current;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = index.KeyFor(contents, line.substr(1, line.size() - 2));
      continue;
    }
    const auto keepAsItIs = [&] {
      (current ? contents.keys[*current].otherLines : contents.leadingLines).emplace_back(line);
    };
    if (!current) {
      keepAsItIs();
      continue;
    }
    std::size_t pos = 0;
    std::optional<std::string> name = TakeQuoted(line, pos);
    std::optional<std::string> value;
    // The step past '=' happens only when the name was read and '=' follows it at once; `"a" =
    // "b"` with blanks is therefore no value line.
    if (name && pos < line.size() && line[pos] == '=') value = TakeQuoted(line, ++pos);
    // The value must end the line. Even a blank after the closing quote makes it a kept line, so
    // that nothing behind the value is lost at the next write.
    if (!value || pos != line.size()) {
      keepAsItIs();
      continue;
    }
    RegistryStore::Key& key = contents.keys[*current];
    // Records the position the value is about to take, so the emplace_back below must follow
    // whenever this succeeds.
    if (!index.values[*current].try_emplace(Lower(*name), key.values.size()).second) {
      keepAsItIs();  // a value named twice
      continue;
    }
    key.values.emplace_back(std::move(*name), std::move(*value));
  }
  return contents;
}

}  // namespace

// One finished parse. The index holds positions in these very contents, so the two belong together
// and must not change apart. Read() shares it as const, and threads can search it without the
// mutex.
struct RegistryStore::Parsed {
  std::optional<FileIdentity> identity;
  Contents contents;
  Index index;

  const Key* FindKey(std::string_view full) const {
    const auto it = index.keys.find(Lower(full));
    return it == index.keys.end() ? nullptr : &contents.keys[it->second];
  }
  std::optional<std::string> FindValue(std::string_view full, std::string_view name) const {
    const auto key = index.keys.find(Lower(full));
    if (key == index.keys.end()) return std::nullopt;
    const auto& values = index.values[key->second];
    const auto value = values.find(Lower(name));
    if (value == values.end()) return std::nullopt;
    return contents.keys[key->second].values[value->second].second;
  }
};

RegistryStore::Contents RegistryStore::ParseText(std::string_view text) {
  Index index;
  return ParseIndexed(text, index);
}

std::string RegistryStore::FormatText(const Contents& contents) {
  std::string text;
  // On the next parse this line is a leading line itself, so it is not added a second time.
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

std::shared_ptr<const RegistryStore::Parsed> RegistryStore::Read() const {
  // Taken before the read, to be compared with the identity after it.
  const std::optional<FileIdentity> before = IdentityOf(file_);
  {
    std::lock_guard lock(mutex_);
    // A caller keeps its parse alive through the shared pointer, even when another thread puts a
    // newer one in the cache.
    if (cached_ && before && cached_->identity == before) return cached_;
  }
  FileContent content = ReadFileLimited(file_, kMaxFileBytes);
  // An unreadable file gives null, unlike a missing one, which gives an empty store. Modify()
  // relies on the difference: it may create a file, but must not overwrite one it could not read.
  if (content.status == FileStatus::kUnreadable) {
    SetProblem(file_.string() + ": " + content.problem);
    return nullptr;
  }
  auto parsed = std::make_shared<Parsed>();
  if (content.status == FileStatus::kRead) parsed->contents = ParseIndexed(content.data, parsed->index);
  // Kept only when the file did not change while it was read.
  if (before && IdentityOf(file_) == before) parsed->identity = before;
  std::lock_guard lock(mutex_);
  problem_.clear();
  if (parsed->identity) cached_ = parsed;
  return parsed;
}

void RegistryStore::SetProblem(std::string problem) const {
  std::lock_guard lock(mutex_);
  problem_ = std::move(problem);
}

std::string RegistryStore::LastProblem() const {
  std::lock_guard lock(mutex_);
  return problem_;
}

template <typename Change>
bool RegistryStore::Modify(Change&& change) {
  std::string problem;
  if (file_.empty()) return false;
  if (!PrepareSettingsFolder(file_.parent_path(), &problem)) {
    SetProblem(problem);
    return false;
  }
  // A file of its own, because each write replaces the store: a lock on the store itself would
  // stay with the old file.
  std::filesystem::path lockPath = file_;
  lockPath += ".lock";
  const std::optional<FileLock> lock = FileLock::Acquire(lockPath, &problem);
  if (!lock) {
    SetProblem(problem);
    return false;
  }
  // Read after the lock is held, so that changes another program has just written are part of what
  // is written back.
  const std::shared_ptr<const Parsed> parsed = Read();
  if (!parsed) return false;  // never replace a store we could not read
  // A copy, since other threads may be searching the shared parse. If the write fails, the cached
  // parse still matches the file.
  Contents contents = parsed->contents;
  change(contents.keys);
  if (!WriteFileAtomically(file_, FormatText(contents), Durability::kSynced, &problem)) {
    SetProblem(problem);
    return false;
  }
  return true;
}

bool RegistryStore::KeyExists(RegistryRoot root, std::string_view path) const {
  const std::shared_ptr<const Parsed> parsed = Read();
  // A store that cannot be read answers false, the same as a missing key; LastProblem() tells them
  // apart.
  return parsed && parsed->FindKey(FullPath(root, path)) != nullptr;
}

bool RegistryStore::CreateKey(RegistryRoot root, std::string_view path) {
  // Spares a rewrite of the file when the key is there. Should another program add it before the
  // lock is taken, KeyFor() finds it and adds no second one.
  if (KeyExists(root, path)) return true;
  return Modify([&](std::vector<Key>& keys) { KeyFor(keys, FullPath(root, path)); });
}

std::optional<std::string> RegistryStore::ReadValue(RegistryRoot root, std::string_view path,
                                                    std::string_view name) const {
  const std::shared_ptr<const Parsed> parsed = Read();
  if (!parsed) return std::nullopt;
  return parsed->FindValue(FullPath(root, path), name);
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
          // The name keeps the spelling already stored. When one call gives a name twice, the
          // later value stands.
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
