// Image text files come from the user's disk. Whatever they hold, a parse fills words 0..63
// and leaves the spare word 0; a well-formed text reads back exactly as it is written.
#include "quillon/device/ImageFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const device::Image image = device::ParseImageText(text);
  if (image[64] != 0) __builtin_trap();
  if (device::IsWellFormedImageText(text)) {
    const std::string again = device::FormatImageText(image);
    if (device::ParseImageText(again) != image) __builtin_trap();
  }
  return 0;
}
