#pragma once
// The keys the programs inject, one row each: the key's USB HID keyboard usage (what a mouse
// names it by in its key functions and macros), its kernel key number (linux/input-event-codes.h:
// what evdev and uinput speak, and what the injectors take) and its virtual key (what key
// messages and other programs name it by).
//
// The character keys have no virtual key of their own in the table: which one they give is the
// keyboard layout's answer (KeyboardLayout.h), as the characters on them are. Their key numbers
// are their PC scan codes, the numbers the layout is looked up by (Esc 1 ... F12 88).

#include <cstdint>
#include <vector>

namespace input {

// The key number of a usage; 0 when no key of the table has it.
std::uint16_t KeyOfUsage(std::uint8_t usage);
// The virtual key of a key number, telling left and right modifiers apart (KEY_RIGHTCTRL gives
// 0xA3); 0 for a key the table does not have.
std::uint16_t VirtualKeyOfKey(std::uint16_t key);
// The key that gives a virtual key: the key of the table's row, else the layout's key; the
// generic modifiers (Shift 0x10, Ctrl 0x11, Alt 0x12) give their left keys. 0 when no key does.
std::uint16_t KeyOfVirtualKey(std::uint16_t virtualKey);
// Every key number of the table, ascending: the keys a virtual keyboard declares.
std::vector<std::uint16_t> InjectableKeys();

// The virtual key a key message carries for a sided Shift, Ctrl or Alt (0xA0..0xA5): the
// generic one (0x10, 0x11, 0x12); any other virtual key as it is.
std::uint16_t GenericModifier(std::uint16_t virtualKey);

}  // namespace input
