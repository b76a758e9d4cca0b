#pragma once
// Keys by name, as the programs' key combinations write them ("Ctrl+Shift+A", "Alt+F4"): the
// capture table of the combination-key dialog, which names the key of each virtual key and
// gives its USB HID keyboard usage, and the names and combination texts the command-line tools
// read and write with it. One vocabulary for both mice, so a key is called the same in every
// settings file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace input {

// What the capture table gives for a virtual key.
struct KeyUsage {
  std::uint8_t code = 0;  // the key's usage; for a modifier key its bit of a boot keyboard's
                          // modifier byte (Ctrl 0x01, Shift 0x02, Alt 0x04, Win 0x08, the
                          // right-hand ones 0x10..0x80)
  std::string_view name;
};
// Only the low byte of the virtual key is looked up; unknown keys give code 0 and "NULL",
// the mouse-button keys 0x01..0x04 code 0 and the empty name.
KeyUsage VirtualKeyToUsage(std::uint32_t virtualKey);

// The name of a key's usage: the name of the first virtual key that captures it. Names are
// not all unique (the keypad's digits are named as the row's, its Enter as the main one):
// UsageOfKeyName gives the first usage of a name, so such keys do not read back as themselves.
std::optional<std::string_view> KeyNameOfUsage(std::uint8_t usage);
// The usage of a key's name, in any case; none for the modifiers, which a combination names
// apart, and for names the table does not give.
std::optional<std::uint8_t> UsageOfKeyName(std::string_view name);

// The four modifiers of a combination, as its bits. A program stores them its own way.
enum ModifierBit : std::uint8_t { kCtrl = 0x01, kShift = 0x02, kAlt = 0x04, kWin = 0x08 };

struct KeyCombination {
  std::uint8_t modifiers = 0;        // ModifierBit
  std::vector<std::uint8_t> keys;    // usages, in the order written
  bool operator==(const KeyCombination&) const = default;
};

// How a program names the keys of its combinations; UsageOfKeyName and KeyNameOfUsage unless
// it knows more keys (by number, say).
using KeyOfName = std::function<std::optional<std::uint8_t>(std::string_view)>;
using NameOfKey = std::function<std::optional<std::string>(std::uint8_t)>;
std::optional<std::uint8_t> TableKeyOfName(std::string_view name);
std::optional<std::string> TableNameOfKey(std::uint8_t usage);

// "Ctrl+Shift+A": the modifiers Ctrl, Shift, Alt, Win (any case), each at most once and before
// the keys, then up to `maxKeys` keys joined by '+' (a '+' where a name belongs is the keypad's
// plus key). None for anything else, and for a text with neither a modifier nor a key.
std::optional<KeyCombination> ParseKeyCombination(std::string_view text, std::size_t maxKeys,
                                                  const KeyOfName& keyOfName = TableKeyOfName);
// The text of a combination, modifiers in the order above; none when a key has no name, or
// when the text would read back as another combination (keys that share a name).
std::optional<std::string> KeyCombinationText(const KeyCombination& combination, const NameOfKey& nameOfKey = TableNameOfKey,
                                              const KeyOfName& keyOfName = TableKeyOfName);

}  // namespace input
