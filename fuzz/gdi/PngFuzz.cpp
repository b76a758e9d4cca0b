// Any bytes given to the image loader on its PNG path end in a picture or in "not loaded".
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/gdi/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CImage image;
  const bool loaded = image.Load(std::span<const std::uint8_t>(data, size));
  if (loaded != !image.IsNull()) std::abort();
  if (loaded && (image.GetBPP() != 32 && image.GetBPP() != 24 && image.GetBPP() != 1)) std::abort();
  return 0;
}
