// The simulated mouse and receiver keep their state in a file that tools and people edit: any
// text is a state or a refusal with a reason, and a state is saved and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/StateFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sim::TxRxDefaults defaults;
  defaults.txRelease = 0x0100;
  defaults.rxRelease = 0x0200;
  std::string error;
  const std::optional<sim::TxRxState> state = sim::ParseTxRxState(text, defaults, &error);
  if (!state) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::optional<sim::TxRxState> again = sim::ParseTxRxState(sim::FormatTxRxState(*state), defaults, &error);
  if (!again || !(*again == *state)) std::abort();
  return 0;
}
