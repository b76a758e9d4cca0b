#include "platform/input/KeyNames.h"

#include <array>

#include "platform/input/VirtualKeys.h"
#include "platform/sys/Text.h"

namespace input {

namespace {

struct VirtualKeyEntry {
  std::uint8_t virtualKey;
  std::uint8_t code;
  std::string_view name;
};

constexpr VirtualKeyEntry kVirtualKeys[] = {
    {VK_BACK, 0x2A, "Back"},       {VK_TAB, 0x2B, "Tab"},
    {VK_CLEAR, 0x9C, "Clear"},     {VK_RETURN, 0x28, "Enter"},
    {VK_PAUSE, 0x48, "Pause"},     {VK_CAPITAL, 0x39, "CapsLock"},
    {VK_ESCAPE, 0x29, "Esc"},      {VK_SPACE, 0x2C, "Space"},
    {VK_PRIOR, 0x4B, "Prior"},     {VK_NEXT, 0x4E, "Next"},
    {VK_END, 0x4D, "End"},         {VK_HOME, 0x4A, "Home"},
    {VK_LEFT, 0x50, "Left"},       {VK_UP, 0x52, "Up"},
    {VK_RIGHT, 0x4F, "Right"},     {VK_DOWN, 0x51, "Down"},
    {VK_SELECT, 0x77, "Select"},   {VK_SNAPSHOT, 0x46, "Snapshot"},
    {VK_INSERT, 0x49, "Insert"},   {VK_DELETE, 0x4C, "Delete"},
    {VK_HELP, 0x75, "Help"},       {'0', 0x27, "0"},
    {VK_LWIN, 0x08, "Win"},        {VK_RWIN, 0x80, "Win"},
    {VK_APPS, 0x65, "Apps"},       {VK_NUMPAD0, 0x62, "0"},
    {VK_MULTIPLY, 0x55, "*"},      {VK_ADD, 0x57, "+"},
    {VK_SEPARATOR, 0x58, "Enter"}, {VK_SUBTRACT, 0x56, "-"},
    {VK_DECIMAL, 0x63, "Decimal"}, {VK_DIVIDE, 0x54, "/"},
    {VK_NUMLOCK, 0x53, "NomLock"}, {VK_SCROLL, 0x47, "Scroll"},
    {VK_LSHIFT, 0x02, "Shift"},    {VK_RSHIFT, 0x20, "Shift"},
    {VK_LCONTROL, 0x01, "Ctrl"},   {VK_RCONTROL, 0x10, "Ctrl"},
    {VK_LMENU, 0x04, "Alt"},       {VK_RMENU, 0x40, "Alt"},
};

constexpr std::string_view kPlainDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr std::string_view kPlainLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                              "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr std::string_view kPlainFunctionKeys[] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                                   "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                                   "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};

struct Modifier {
  std::string_view name;
  ModifierBit bit;
};
// In the order a combination's text names them.
constexpr Modifier kModifiers[] = {{"Ctrl", kCtrl}, {"Shift", kShift}, {"Alt", kAlt}, {"Win", kWin}};

constexpr int kVirtualKeyCount = 256;

bool IsModifierName(std::string_view name) {
  for (const Modifier& m : kModifiers) {
    if (m.name == name) return true;
  }
  return false;
}

}  // namespace

KeyUsage VirtualKeyToUsage(std::uint32_t virtualKey) {
  const auto vk = static_cast<std::uint8_t>(virtualKey & 0xFF);
  if (vk >= VK_LBUTTON && vk <= VK_MBUTTON) return {0, ""};
  if (vk >= '1' && vk <= '9') return {static_cast<std::uint8_t>(0x1E + vk - '1'), kPlainDigits[vk - '1']};
  if (vk >= 'A' && vk <= 'Z') return {static_cast<std::uint8_t>(0x04 + vk - 'A'), kPlainLetters[vk - 'A']};
  if (vk >= VK_NUMPAD1 && vk <= VK_NUMPAD9)
    return {static_cast<std::uint8_t>(0x59 + vk - VK_NUMPAD1), kPlainDigits[vk - VK_NUMPAD1]};
  if (vk >= VK_F1 && vk <= VK_F12)
    return {static_cast<std::uint8_t>(0x3A + vk - VK_F1), kPlainFunctionKeys[vk - VK_F1]};
  if (vk >= VK_F13 && vk <= VK_F24)
    return {static_cast<std::uint8_t>(0x68 + vk - VK_F13), kPlainFunctionKeys[12 + vk - VK_F13]};
  for (const VirtualKeyEntry& entry : kVirtualKeys) {
    if (entry.virtualKey == vk) return {entry.code, entry.name};
  }
  return {0, "NULL"};
}

std::optional<std::string_view> KeyNameOfUsage(std::uint8_t usage) {
  for (int vk = 0; vk < kVirtualKeyCount; ++vk) {
    const KeyUsage key = VirtualKeyToUsage(static_cast<std::uint32_t>(vk));
    if (key.code == usage && !key.name.empty() && key.name != "NULL" && !IsModifierName(key.name)) return key.name;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> UsageOfKeyName(std::string_view name) {
  for (int vk = 0; vk < kVirtualKeyCount; ++vk) {
    const KeyUsage key = VirtualKeyToUsage(static_cast<std::uint32_t>(vk));
    if (key.code != 0 && !IsModifierName(key.name) && sys::SameName(key.name, name)) return key.code;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> TableKeyOfName(std::string_view name) { return UsageOfKeyName(name); }

std::optional<std::string> TableNameOfKey(std::uint8_t usage) {
  const auto name = KeyNameOfUsage(usage);
  return name ? std::optional<std::string>(*name) : std::nullopt;
}

std::optional<KeyCombination> ParseKeyCombination(std::string_view text, std::size_t maxKeys,
                                                  const KeyOfName& keyOfName) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    // A "+" that stands where a name belongs is the keypad's plus key.
    std::size_t cut = text.find('+', text.front() == '+' ? 1 : 0);
    if (cut == std::string_view::npos) cut = text.size();
    parts.push_back(text.substr(0, cut));
    text.remove_prefix(cut == text.size() ? cut : cut + 1);
  }
  KeyCombination combination;
  for (std::string_view part : parts) {
    bool isModifier = false;
    for (const Modifier& m : kModifiers) {
      if (sys::SameName(m.name, part)) {
        // Modifiers first, once each.
        if (!combination.keys.empty() || (combination.modifiers & m.bit)) return std::nullopt;
        combination.modifiers |= m.bit;
        isModifier = true;
      }
    }
    if (isModifier) continue;
    const auto key = keyOfName(part);
    if (!key || combination.keys.size() == maxKeys) return std::nullopt;
    combination.keys.push_back(*key);
  }
  if (combination.modifiers == 0 && combination.keys.empty()) return std::nullopt;
  return combination;
}

std::optional<std::string> KeyCombinationText(const KeyCombination& combination, const NameOfKey& nameOfKey,
                                              const KeyOfName& keyOfName) {
  std::string text;
  const auto add = [&](std::string_view part) { text += std::string(text.empty() ? "" : "+") + std::string(part); };
  for (const Modifier& m : kModifiers) {
    if (combination.modifiers & m.bit) add(m.name);
  }
  for (std::uint8_t usage : combination.keys) {
    const auto name = nameOfKey(usage);
    if (!name) return std::nullopt;
    add(*name);
  }
  // Keys that share a name (the keypad's digits and the row's) do not come back as they were.
  if (text.empty() || ParseKeyCombination(text, combination.keys.size(), keyOfName) != combination) {
    return std::nullopt;
  }
  return text;
}

}  // namespace input
