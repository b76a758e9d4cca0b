#pragma once
// Key codes of button records and macro steps are USB HID keyboard usages; keys are injected
// by virtual key. Codes 4..69 (letters, digits, the main block, F1..F12) go through their PC
// scan code and the layout, so they land on the same physical key whatever the layout is;
// the others map straight to a virtual key.

#include <cstdint>

namespace brennic {

// The virtual key of a key code; 0 when the code has no key.
std::uint16_t VirtualKeyOfKeyCode(std::uint8_t code);
// Injected keys use the generic Shift, Ctrl and Alt (16, 17, 18) for either side's key.
std::uint16_t GenericModifier(std::uint16_t virtualKey);

}  // namespace brennic
