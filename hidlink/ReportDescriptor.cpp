/*
 * Walks the items of a HID report descriptor by their encoded sizes until it meets a Feature item
 * or runs out of bytes.
 */
#include "hidlink/ReportDescriptor.h"

namespace hidlink {

namespace {
constexpr std::uint8_t kLongItemPrefix = 0xFE;
constexpr std::uint8_t kFeatureItem = 0xB0;  // main item, tag Feature, size bits cleared
}  // namespace

bool DeclaresFeatureReports(std::span<const std::uint8_t> d) {
  std::size_t i = 0;
  while (i < d.size()) {
    const std::uint8_t prefix = d[i];
    std::size_t itemSize;
    if (prefix == kLongItemPrefix) {
      if (i + 1 >= d.size()) return false;
      itemSize = 3 + std::size_t{d[i + 1]};  // prefix, size, tag, data
    } else {
      static constexpr std::size_t kDataSize[4] = {0, 1, 2, 4};
      // Prefix 0xB1 has size code 1: the item takes 2 bytes and must end within d.
      if ((prefix & 0xFC) == kFeatureItem) return i + 1 + kDataSize[prefix & 3] <= d.size();
      itemSize = 1 + kDataSize[prefix & 3];
    }
    i += itemSize;
  }
  return false;
}

}  // namespace hidlink
