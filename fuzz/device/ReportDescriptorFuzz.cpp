// Report descriptors come from the device; the parser must stay inside the bytes it is given
// (the sanitizers of the fuzz build check that) and ignore what it does not understand.
#include "platform/hid/ReportDescriptor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)hid::ParseReportLengths({data, size});
  return 0;
}
