#pragma once
// Resources compiled into a program: bytes addressed by a type ("PNG", "BITMAP", "ICON", ...)
// and a numeric id. quillon_embed_resources() in cmake/Resources.cmake generates the code
// that fills a program's table at start-up; a test can build its own table.
//
// A picture may also have finer renditions: the same picture drawn at 2 (scale) times its
// size, for a screen the desktop scales. Find gives the picture the program asks for; the
// picture loaders (ProgramScale.h) take a finer rendition of those bytes when the program
// draws at that scale.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace gdi {

class ResourceTable {
public:
  // scale 1 is the picture itself, a larger one its rendition at that scale.
  void Add(std::string_view type, unsigned id, std::span<const std::uint8_t> bytes, int scale = 1);
  // The bytes of (type, id); nothing when the program has no such resource.
  std::optional<std::span<const std::uint8_t>> Find(std::string_view type, unsigned id) const;
  // The rendition at `scale` of the resource whose bytes `found` are (the very bytes Find
  // gave, told by their address); nothing when `found` is no resource of this table or the
  // resource has no such rendition.
  std::optional<std::span<const std::uint8_t>> RenditionOf(std::span<const std::uint8_t> found, int scale) const;
  // Resources at scale 1.
  std::size_t Size() const;

  // The resources linked into this program. Written only while static objects are built,
  // before main, and read-only afterwards.
  static ResourceTable& Program();

private:
  using Key = std::tuple<std::string, unsigned, int>;  // type, id, scale
  std::map<Key, std::span<const std::uint8_t>, std::less<>> entries_;
};

// One generated object per embedded file adds it to ResourceTable::Program().
struct ResourceRegistration {
  ResourceRegistration(const char* type, unsigned id, const std::uint8_t* begin, const std::uint8_t* end,
                       int scale = 1);
};

}  // namespace gdi
