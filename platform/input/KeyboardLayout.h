#pragma once
// The keyboard layout the session types with: which virtual key, and so which character, each
// key of the US layout gives, by the key's PC scan code (set 1), both ways. The key table asks it
// for the character keys (KeyTable.h). An extended key's scan code carries the 0xE0 prefix in
// its high byte (right Ctrl is 0xE01D), as the keyboard sends it.

#include <cstdint>

namespace input {

inline constexpr std::uint16_t kExtendedScan = 0xE000;

// The virtual key of a scan code, telling left and right modifiers apart (left Shift 0x2A
// gives 0xA0, right Ctrl 0xE01D gives 0xA3); 0 for a code the layout has no key for.
std::uint16_t VirtualKeyOfScanCode(std::uint16_t scanCode);
// The scan code of a virtual key; the generic modifiers (Shift 0x10, Ctrl 0x11, Alt 0x12)
// give their left key's code; 0 for a key the layout does not have.
std::uint16_t ScanCodeOfVirtualKey(std::uint16_t virtualKey);

}  // namespace input
