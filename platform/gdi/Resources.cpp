#include "platform/gdi/Resources.h"

#include <algorithm>

namespace gdi {

void ResourceTable::Add(std::string_view type, unsigned id, std::span<const std::uint8_t> bytes, int scale) {
  entries_[Key{std::string(type), id, scale}] = bytes;
}

std::optional<std::span<const std::uint8_t>> ResourceTable::Find(std::string_view type, unsigned id) const {
  auto it = entries_.find(Key{std::string(type), id, 1});
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::span<const std::uint8_t>> ResourceTable::RenditionOf(std::span<const std::uint8_t> found,
                                                                        int scale) const {
  if (found.empty()) return std::nullopt;
  // Asked only by a program drawing at a larger scale, as it loads a picture: a look through
  // the table's hundred or so entries costs nothing beside the decoding that follows, and a
  // second index would cost every program its memory.
  for (const auto& [key, bytes] : entries_) {
    // The same bytes, not a part of them or more.
    if (std::get<2>(key) != 1 || bytes.data() != found.data() || bytes.size() != found.size()) continue;
    auto it = entries_.find(Key{std::get<0>(key), std::get<1>(key), scale});
    if (it == entries_.end()) return std::nullopt;
    return it->second;
  }
  return std::nullopt;
}

std::size_t ResourceTable::Size() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return std::get<2>(e.first) == 1; }));
}

ResourceTable& ResourceTable::Program() {
  // Built on first use, so registrations in different source files may run in any order.
  static ResourceTable table;
  return table;
}

ResourceRegistration::ResourceRegistration(const char* type, unsigned id, const std::uint8_t* begin,
                                           const std::uint8_t* end, int scale) {
  ResourceTable::Program().Add(type, id, std::span<const std::uint8_t>(begin, end), scale);
}

}  // namespace gdi
