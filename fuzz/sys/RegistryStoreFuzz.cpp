// Any bytes as a registry store file: parsing never fails hard, and what parsed formats and
// parses back to the same keys, values and kept lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/sys/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto contents = sys::RegistryStore::ParseText(text);
  const auto again = sys::RegistryStore::ParseText(sys::RegistryStore::FormatText(contents));
  if (!contents.leadingLines.empty() && again.leadingLines != contents.leadingLines) std::abort();
  if (again.keys.size() != contents.keys.size()) std::abort();
  for (std::size_t i = 0; i < again.keys.size(); ++i) {
    if (again.keys[i].values != contents.keys[i].values) std::abort();
    if (again.keys[i].otherLines != contents.keys[i].otherLines) std::abort();
  }
  return 0;
}
