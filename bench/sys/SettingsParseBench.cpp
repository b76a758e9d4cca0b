// Parse time of the settings files at their size limits. Fuzzing with small inputs cannot see
// what a parser costs on a large file, so each text parser gets a generated file of exactly its
// limit, shaped to cost the most (as many sections as fit, one key each), read from disk and
// parsed as a program would: a registry store opened afresh and asked for its last value, a
// config.ini loaded and asked for its last key. Target for both: under 50 ms.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/RegistryStore.h"

namespace {

// A private folder for the generated files, removed at the end.
class Folder {
public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "settings-bench.XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
};

// Sections made by `section(i)` until the next would pass `limit`, then a comment line that
// fills the text to exactly `limit` bytes. The number of sections in `count`.
template <typename Section>
std::string FillTo(std::size_t limit, Section section, int* count) {
  std::string text;
  *count = 0;
  for (;;) {
    const std::string next = section(*count);
    if (text.size() + next.size() + 2 > limit) break;
    text += next;
    ++*count;
  }
  text += ';' + std::string(limit - text.size() - 2, 'x') + '\n';
  return text;
}

std::string StoreKey(int i) { return "Software\\Bench\\Key" + std::to_string(i); }
std::string IniSection(int i) { return "S" + std::to_string(i); }

// A store of as many keys as fit, one value each.
std::string StoreAtItsLimit(int* keys) {
  return FillTo(
      sys::RegistryStore::kMaxFileBytes,
      [](int i) { return "[HKEY_CURRENT_USER\\" + StoreKey(i) + "]\n\"Value\"=\"" + std::to_string(i) + "\"\n"; },
      keys);
}

void BM_RegistryStoreAtItsLimit(benchmark::State& state) {
  Folder folder;
  const std::filesystem::path file = folder.Path() / "registry";
  int keys = 0;
  const std::string text = StoreAtItsLimit(&keys);
  if (!sys::WriteFileAtomically(file, text)) return state.SkipWithError("the store cannot be written");
  for (auto _ : state) {
    sys::RegistryStore store(file);  // nothing parsed yet
    const auto value = store.ReadValue(sys::RegistryRoot::kCurrentUser, StoreKey(keys - 1), "value");
    if (value != std::to_string(keys - 1)) return state.SkipWithError("the last value was not found");
    benchmark::DoNotOptimize(value);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["keys"] = keys;
}
BENCHMARK(BM_RegistryStoreAtItsLimit)->Unit(benchmark::kMillisecond);

// The same store asked again while its file is unchanged: the parse is kept, a read costs a
// stat and a lookup.
void BM_RegistryStoreReadAgain(benchmark::State& state) {
  Folder folder;
  const std::filesystem::path file = folder.Path() / "registry";
  int keys = 0;
  const std::string text = StoreAtItsLimit(&keys);
  if (!sys::WriteFileAtomically(file, text)) return state.SkipWithError("the store cannot be written");
  sys::RegistryStore store(file);
  (void)store.ReadValue(sys::RegistryRoot::kCurrentUser, StoreKey(0), "Value");
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.ReadValue(sys::RegistryRoot::kCurrentUser, StoreKey(keys - 1), "Value"));
  }
}
BENCHMARK(BM_RegistryStoreReadAgain)->Unit(benchmark::kMicrosecond);

void BM_ConfigIniAtItsLimit(benchmark::State& state) {
  Folder folder;
  const std::filesystem::path file = folder.Path() / "config.ini";
  int sections = 0;
  const std::string text = FillTo(
      sys::IniFile::kMaxFileBytes, [](int i) { return "[" + IniSection(i) + "]\nKey=" + std::to_string(i) + "\n"; },
      &sections);
  if (!sys::WriteFileAtomically(file, text)) return state.SkipWithError("the file cannot be written");
  for (auto _ : state) {
    const sys::IniFile ini = sys::IniFile::Load(file);
    const int value = ini.GetInt(IniSection(sections - 1), "key", -1);
    if (value != sections - 1) return state.SkipWithError("the last key was not found");
    benchmark::DoNotOptimize(value);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["sections"] = sections;
}
BENCHMARK(BM_ConfigIniAtItsLimit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
