// Any bytes as a registry store file: parsing never fails hard, and what parsed formats and
// parses back to the same keys and values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/sys/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto keys = sys::RegistryStore::ParseText(text);
  const auto again = sys::RegistryStore::ParseText(sys::RegistryStore::FormatText(keys));
  if (again.size() != keys.size()) std::abort();
  for (std::size_t i = 0; i < again.size(); ++i) {
    if (again[i].values != keys[i].values) std::abort();
  }
  return 0;
}
