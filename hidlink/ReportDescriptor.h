#pragma once
// Just enough of a HID report descriptor walk to tell the mouse's configuration interface
// (the one that declares feature reports) from its plain pointer interface.

#include <cstdint>
#include <span>

namespace hidlink {

// True when the descriptor holds a Feature main item. Stops at the first item that runs past
// the end; any bytes are safe.
bool DeclaresFeatureReports(std::span<const std::uint8_t> descriptor);

}  // namespace hidlink
