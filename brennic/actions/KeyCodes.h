#pragma once
// Key codes of button records and macro steps are USB HID keyboard usages, injected as the
// keys of those usages (platform/input/KeyTable.h). The codes the monitor knows are those of
// IsKeyCode (brennic/settings/KeyCodeNames.h), by which the settings' rules refuse the others.
// Shift, Ctrl and Alt are injected without their side, that is as the left key, as the generic
// virtual keys are.

#include <cstdint>

#include "platform/input/KeyTable.h"

namespace brennic {

// The key a key code is injected as; 0 when the code has none.
std::uint16_t KeyOfKeyCode(std::uint8_t code);
// The virtual key of a key code (its key's, the side of a modifier kept); codes 241..245 are
// the virtual keys of the same numbers, which no key gives; 0 when the code has none.
std::uint16_t VirtualKeyOfKeyCode(std::uint8_t code);
// Injected keys use the generic Shift, Ctrl and Alt (16, 17, 18) for either side's key.
using input::GenericModifier;

}  // namespace brennic
