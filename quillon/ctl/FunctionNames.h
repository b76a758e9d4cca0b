#pragma once
// The words quillonctl uses for button functions: a stable English identifier for every
// function of the function menu, and key combinations written the way the combination-key
// dialog shows them ("Ctrl+Shift+A"). Both read back into the same 32-bit codes the menu and
// the dialog write; any other code a button can hold is written as its hexadecimal value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace device {

// The word for a stored code: the menu identifier, else the key combination, else CodeText.
std::string FunctionWord(std::uint32_t code);
// A code as its hexadecimal value, "0x" and eight digits: "0x02010600".
std::string CodeText(std::uint32_t code);

// An identifier (any case), a key combination, or a hexadecimal code that decodes to a
// caption. None for anything else.
std::optional<std::uint32_t> ParseFunctionWord(std::string_view word);

// What ParseFunctionWord takes, for the message that refuses a word.
std::string FunctionVocabulary();

}  // namespace device
