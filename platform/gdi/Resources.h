#pragma once
// Resources compiled into a program: bytes addressed by a type ("PNG", "BITMAP", "ICON", ...)
// and a numeric id. quillon_embed_resources() in cmake/Resources.cmake generates the code
// that fills a program's table at start-up; a test can build its own table.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace gdi {

class ResourceTable {
public:
  void Add(std::string_view type, unsigned id, std::span<const std::uint8_t> bytes);
  // The bytes of (type, id); nothing when the program has no such resource.
  std::optional<std::span<const std::uint8_t>> Find(std::string_view type, unsigned id) const;
  std::size_t Size() const { return entries_.size(); }

  // The resources linked into this program. Written only while static objects are built,
  // before main, and read-only afterwards.
  static ResourceTable& Program();

private:
  std::map<std::pair<std::string, unsigned>, std::span<const std::uint8_t>, std::less<>> entries_;
};

// One generated object per embedded file adds it to ResourceTable::Program().
struct ResourceRegistration {
  ResourceRegistration(const char* type, unsigned id, const std::uint8_t* begin, const std::uint8_t* end);
};

}  // namespace gdi
