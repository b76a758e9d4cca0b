// Any bytes given to the BMP reader end in a picture or in "not loaded", and a picture is
// never larger than the file can hold.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/gdi/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto decoded = gdi::DecodeBmp(std::span<const std::uint8_t>(data, size));
  if (decoded) {
    const gdi::Surface& s = *decoded->surface;
    // One bit per pixel at least must have come from the file.
    if (s.Empty() || static_cast<std::uint64_t>(s.Width()) * s.Height() > size * 8ull) std::abort();
  }
  return 0;
}
