// Feeds the five-profile mouse any sequence of feature exchanges. Input: records of
// (direction byte, length byte, length bytes of report); the length is scaled so that the
// long firmware report is reachable.
#include "sim/FiveProfileMouse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sim::FiveProfileMouse mouse;
  std::size_t i = 0;
  while (i + 2 <= size) {
    const bool write = data[i] & 1;
    std::size_t length = data[i + 1];
    if (data[i] & 2) length *= 8;  // up to 2040 bytes
    i += 2;
    std::vector<std::uint8_t> report(length, 0);
    for (std::size_t k = 0; k < length && i < size; ++k) report[k] = data[i++];
    if (write) {
      (void)mouse.SetFeature(report);
    } else {
      (void)mouse.GetFeature(report);
    }
  }
  return 0;
}
