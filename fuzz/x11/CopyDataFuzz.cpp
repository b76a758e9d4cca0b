// The WM_COPYDATA property as another program may write it: the first 4 input bytes are the
// length it announces, the rest the property. A decoded view lies within the property, and
// encoding it again gives the same bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/x11/CopyData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t announced;
  std::memcpy(&announced, data, 4);
  std::span<const std::uint8_t> property(data + 4, size - 4);
  auto view = x11::DecodeCopyData(property, announced);
  if (!view) return 0;
  if (view->payload.data() < property.data() ||
      view->payload.data() + view->payload.size() > property.data() + property.size())
    std::abort();
  auto again = x11::EncodeCopyData(view->dwData, view->payload);
  if (!again || again->size() != property.size() || std::memcmp(again->data(), property.data(), property.size()) != 0)
    std::abort();
  return 0;
}
