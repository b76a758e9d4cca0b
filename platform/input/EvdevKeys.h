#pragma once
// The kernel's key numbers (linux/input-event-codes.h, what evdev and uinput speak) of the
// keyboard layout's keys, by PC scan code (set 1). The scan codes without the 0xE0 prefix are
// the key numbers themselves (Esc 0x01 is KEY_ESC 1, F12 0x58 is KEY_F12 88); the extended
// ones, the media keys among them, come from one table.

#include <cstdint>
#include <vector>

namespace input {

// The key number of a scan code; 0 for a code the table has no key for.
std::uint16_t EvdevKeyOfScanCode(std::uint16_t scanCode);
// Every key number EvdevKeyOfScanCode gives, ascending: the keys a virtual keyboard declares.
std::vector<std::uint16_t> EvdevKeysOfLayout();

}  // namespace input
