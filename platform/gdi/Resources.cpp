/*
 * Keeps embedded bytes findable by type and id: each registration puts a view into one shared
 * table, which lookups then search.
 */
#include "platform/gdi/Resources.h"

namespace gdi {

void ResourceTable::Add(std::string_view type, unsigned id, std::span<const std::uint8_t> bytes) {
  // Only the view is stored, so the bytes must outlive the table; a repeated key replaces the
  // earlier view.
  entries_[{std::string(type), id}] = bytes;
}

std::optional<std::span<const std::uint8_t>> ResourceTable::Find(std::string_view type, unsigned id) const {
  auto it = entries_.find(std::make_pair(std::string(type), id));
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

ResourceTable& ResourceTable::Program() {
  // Built on first use, so registrations in different source files may run in any order.
  static ResourceTable table;
  return table;
}

ResourceRegistration::ResourceRegistration(const char* type, unsigned id, const std::uint8_t* begin,
                                           const std::uint8_t* end) {
  ResourceTable::Program().Add(type, id, std::span<const std::uint8_t>(begin, end));
}

}  // namespace gdi
