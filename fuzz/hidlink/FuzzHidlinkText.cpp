// What reaches the simulated mouse as text: the state file and a control line.
#include "sim/FiveProfileControl.h"
#include "sim/FiveProfileMouse.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sim::FiveProfileMouse mouse;
  if (mouse.Parse(text)) {
    // What parses must survive a save and parse again unchanged.
    sim::FiveProfileMouse again;
    if (!again.Parse(mouse.Serialize()) || again.Serialize() != mouse.Serialize()) __builtin_trap();
  }
  if (auto command = sim::ParseControlLine(text.substr(0, sim::kMaxControlLine))) {
    if (sim::ParseControlLine(sim::FormatControlLine(*command)) != command) __builtin_trap();
  }
  return 0;
}
