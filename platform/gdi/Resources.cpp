#include "platform/gdi/Resources.h"

#include <algorithm>

namespace gdi {

void ResourceTable::Add(std::string_view type, unsigned id, std::span<const std::uint8_t> bytes, int scale) {
  Key key{std::string(type), id, scale};
  entries_[key] = bytes;
  if (!bytes.empty()) byAddress_[bytes.data()] = std::move(key);
}

std::optional<std::span<const std::uint8_t>> ResourceTable::Find(std::string_view type, unsigned id) const {
  auto it = entries_.find(Key{std::string(type), id, 1});
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::span<const std::uint8_t>> ResourceTable::RenditionOf(std::span<const std::uint8_t> found,
                                                                        int scale) const {
  if (found.empty()) return std::nullopt;
  auto at = byAddress_.find(found.data());
  if (at == byAddress_.end()) return std::nullopt;
  const auto& [type, id, ownScale] = at->second;
  auto own = entries_.find(at->second);
  // The same bytes, not a part of them or more.
  if (ownScale != 1 || own == entries_.end() || own->second.size() != found.size()) return std::nullopt;
  auto it = entries_.find(Key{type, id, scale});
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

std::size_t ResourceTable::Size() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return std::get<2>(e.first) == 1; }));
}

ResourceTable& ResourceTable::Program() {
  static ResourceTable table;
  return table;
}

ResourceRegistration::ResourceRegistration(const char* type, unsigned id, const std::uint8_t* begin,
                                           const std::uint8_t* end, int scale) {
  ResourceTable::Program().Add(type, id, std::span<const std::uint8_t>(begin, end), scale);
}

}  // namespace gdi
