// An input report from the mouse, as the bridge reads it: whatever decodes must encode back to
// the report's first bytes.
#include "wire/FiveProfileEvents.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const wire::five::DecodedEvent decoded = wire::five::DecodeEventReport({data, size});
  if (decoded) {
    const wire::five::EventReport again = wire::five::EncodeEventReport(decoded.event);
    if (!std::equal(again.begin(), again.end(), data)) __builtin_trap();
  }
  return 0;
}
