#pragma once
// The key codes of key functions and macro steps (USB HID keyboard usages) by name. The names
// are the key names of both mice (platform/input/KeyNames.h: "A", "F5", "Enter", "Prior"), and
// beside them the modifier keys, which a combination names as its modifiers but a macro step
// presses as keys, and the mouse buttons a macro step can press. A code without a name is
// written as its number ("0x33"), and read back from it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brennic {

// The key codes the monitor types: 4..99 but 50 (letters, digits, the main block, F1..F12,
// navigation, the keypad), 101 (Application) and the modifiers 224..231. Other codes give no
// key when a button or a macro step presses them.
bool IsKeyCode(std::uint8_t code);

// Key codes 240..244 of a macro step are mouse buttons: left, right, middle, then the side
// buttons forward (extra button 2) and back (extra button 1).
inline constexpr std::uint8_t kMacroMouseLeft = 240;
inline constexpr std::uint8_t kMacroMouseExtra1 = 244;
bool IsMacroMouseButton(std::uint8_t code);

enum class KeyUse {
  kKeyFunction,  // a button's key: the keys the monitor types
  kMacroStep,    // those and the mouse buttons
};

// The name of a code; its number ("0x33") when it has none.
std::string KeyCodeName(std::uint8_t code);
// A code by its name (any case) or its number in hexadecimal ("0x33"); none for a name that is no key
// and a code the use does not take.
std::optional<std::uint8_t> KeyCodeOfName(std::string_view name, KeyUse use);

}  // namespace brennic
