#pragma once
// A button's function in words, as the settings lines write it: `key Ctrl+Shift+D` (type 5),
// `macro` (type 16, the steps of MacroSteps.h), `program PATH` (type 17), the eight edit
// shortcuts by name (`cut copy paste undo select-all find new save`, types 53..60), and every
// other type, which the mouse carries out itself, as `mouse N`, or by its name where a new
// profile's buttons give it one (`left`, `right`, `middle`, `back`, `forward`, `off`).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brennic/settings/Parsed.h"
#include "brennic/settings/SettingsBlock.h"

namespace brennic {

inline constexpr std::uint8_t kFirstEditShortcut = 53;  // Ctrl+X
inline constexpr std::uint8_t kLastEditShortcut = 60;   // Ctrl+S

// The modifier byte of a key function (record byte 31), as the monitor presses it: Ctrl, Shift,
// Alt and the Windows key by their bits; bit 0 set means no modifiers at all.
inline constexpr std::uint8_t kKeyNoModifiers = 0x01;
inline constexpr std::uint8_t kKeyShift = 0x02;
inline constexpr std::uint8_t kKeyCtrl = 0x04;
inline constexpr std::uint8_t kKeyAlt = 0x08;
inline constexpr std::uint8_t kKeyWin = 0x10;

// What a function sets in a button's record.
struct ButtonFunction {
  std::uint8_t type = 0;
  std::uint8_t modifiers = 0;  // type 5: the modifier byte
  std::uint8_t key = 0;        // type 5: the key code, 0 for modifiers alone
  std::string program;         // type 17
  bool operator==(const ButtonFunction&) const = default;
};

// The words after `button PROFILE BUTTON`.
Parsed<ButtonFunction> ParseButtonFunction(std::span<const std::string> words);
// The record with the function: its type, and what the type uses. A key clears the name and
// leaves one event (the key), as a key read from the mouse does; `macro` keeps the steps the
// record holds. Everything else in the record stays as it was.
void SetButtonFunction(ButtonRecord& record, const ButtonFunction& function);
// The words of a record's function; those of ParseButtonFunction.
std::vector<std::string> ButtonFunctionWords(const ButtonRecord& record);
// One text: "key Ctrl+Shift+D", "program /usr/bin/gimp", "back".
std::string ButtonFunctionText(const ButtonRecord& record);

// For help texts and completion: the names of the edit shortcuts and of the mouse's own
// functions, and what FUNCTION takes.
std::vector<std::string_view> FunctionNames();
std::string FunctionVocabulary();

}  // namespace brennic
