#include "brennic/settings/KeyCodeNames.h"

#include <cstdio>

#include "platform/input/KeyNames.h"
#include "platform/sys/Text.h"

namespace brennic {

namespace {

struct NamedCode {
  std::uint8_t code;
  std::string_view name;
};

// The names the key table does not give: the modifier keys (the unsided names are the left
// keys, which is what the monitor types for either side) and the mouse buttons.
constexpr NamedCode kMoreNames[] = {
    {0xE0, "Ctrl"},          {0xE1, "Shift"},        {0xE2, "Alt"},          {0xE3, "Win"},
    {0xE4, "RCtrl"},         {0xE5, "RShift"},       {0xE6, "RAlt"},         {0xE7, "RWin"},
    {240, "mouse-left"},     {241, "mouse-right"},   {242, "mouse-middle"},  {243, "mouse-forward"},
    {244, "mouse-back"},
};

bool Takes(KeyUse use, std::uint8_t code) {
  return IsKeyCode(code) || (use == KeyUse::kMacroStep && IsMacroMouseButton(code));
}

}  // namespace

bool IsKeyCode(std::uint8_t code) {
  return (code >= 4 && code <= 99 && code != 50) || code == 101 || (code >= 224 && code <= 231);
}

bool IsMacroMouseButton(std::uint8_t code) { return code >= kMacroMouseLeft && code <= kMacroMouseExtra1; }

std::string KeyCodeName(std::uint8_t code) {
  for (const NamedCode& named : kMoreNames) {
    if (named.code == code) return std::string(named.name);
  }
  // Only a name that reads back as this code names it: the keypad's digits share the row's.
  if (const auto name = input::KeyNameOfUsage(code); name && input::UsageOfKeyName(*name) == code) {
    return std::string(*name);
  }
  char number[8];
  std::snprintf(number, sizeof number, "0x%02X", code);
  return number;
}

std::optional<std::uint8_t> KeyCodeOfName(std::string_view name, KeyUse use) {
  std::optional<std::uint8_t> code;
  for (const NamedCode& named : kMoreNames) {
    if (sys::SameName(named.name, name)) code = named.code;
  }
  if (!code) code = input::UsageOfKeyName(name);
  if (!code && (name.starts_with("0x") || name.starts_with("0X"))) {
    code = sys::ParseNumber<std::uint8_t>(name, sys::NumberBase::kHex);
  }
  if (!code || !Takes(use, *code)) return std::nullopt;
  return code;
}

}  // namespace brennic
