#pragma once
// The functions a mouse button can be given: the 32-bit function codes, the function menu's
// commands with the code each one writes, the decoder that turns a stored code into the
// caption of its button, and the key capture table of the combination-key dialog. Pure data
// and text; no window and no device.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/input/KeyNames.h"

namespace settings {

// Families (the code's high byte).
constexpr std::uint8_t kKindMouse = 0x01;
constexpr std::uint8_t kKindKeyboard = 0x02;
constexpr std::uint8_t kKindConsumer = 0x04;
constexpr std::uint8_t kKindCpi = 0x10;
constexpr std::uint8_t kKindSpecial = 0x20;
constexpr std::uint8_t kKindPower = 0x80;
constexpr std::uint32_t kButtonOff = 0;

constexpr std::uint32_t MakeFunctionCode(std::uint8_t kind, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  return std::uint32_t{kind} << 24 | std::uint32_t{b1} << 16 | std::uint32_t{b2} << 8 | b3;
}
// A consumer usage travels low byte first inside the code.
constexpr std::uint32_t ConsumerCode(std::uint16_t usage) {
  return MakeFunctionCode(kKindConsumer, 0x02, static_cast<std::uint8_t>(usage & 0xFF),
                          static_cast<std::uint8_t>(usage >> 8));
}

// The caption for a stored code; empty for codes outside the tables (and for code 0).
std::string DecodeFunction(std::uint32_t code);
std::string_view ModifierName(std::uint8_t modifiers);
std::string_view KeyUsageName(std::uint8_t usage);
std::string_view ConsumerUsageName(std::uint16_t usage);

// The combination-key dialog's capture table is the key names of both mice
// (platform/input/KeyNames.h).
using input::KeyUsage;
using input::VirtualKeyToUsage;

// One command of the function menu (menu 144), in menu order.
struct MenuFunction {
  int commandId;
  std::string_view submenu;  // "" for the top popup, else e.g. "特殊按键/CPI"
  std::string_view text;
  std::uint32_t code;  // for the combination key: built by its dialog instead
  bool combination = false;
};

constexpr int kCombinationKeyCommand = 32865;
constexpr int kButtonOffCommand = 32866;

std::span<const MenuFunction> MenuFunctions();  // all 46
const MenuFunction* FindMenuFunction(int commandId);

}  // namespace settings
