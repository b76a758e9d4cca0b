#include "quillon/ctl/FunctionNames.h"

#include "platform/sys/Hex.h"
#include "platform/sys/Text.h"
#include "quillon/settings/ButtonFunctions.h"

#include <array>
#include <vector>

namespace device {
namespace {

struct Identifier {
  int commandId;
  std::string_view word;
};

// By the menu's command ids, so that the codes stay the menu's own. Once published these
// words are part of the settings files and the JSON output: never rename one.
constexpr Identifier kIdentifiers[] = {
    {32867, "left"},          {32869, "middle"},         {32868, "right"},
    {32870, "forward"},       {32871, "back"},           {32825, "rapid-fire"},
    {32826, "web"},           {32827, "sniper"},         {32828, "shuttle-wheel"},
    {32829, "cpi-cycle"},     {32830, "cpi-up"},         {32831, "cpi-down"},
    {32832, "tilt-left"},     {32833, "tilt-right"},     {32834, "shutdown"},
    {32835, "sleep"},         {32836, "cut"},            {32837, "copy"},
    {32838, "paste"},         {32839, "select-all"},     {32840, "find"},
    {32841, "new"},           {32842, "print"},          {32843, "save"},
    {32844, "switch-window"}, {32845, "close-window"},   {32846, "explorer"},
    {32847, "run"},           {32848, "show-desktop"},   {32849, "lock"},
    {32850, "play-pause"},    {32851, "stop"},           {32852, "previous-track"},
    {32853, "next-track"},    {32856, "volume-up"},      {32855, "volume-down"},
    {32857, "mute"},          {32858, "browser-home"},   {32859, "browser-search"},
    {32860, "browser-forward"}, {32861, "browser-back"}, {32862, "browser-stop"},
    {32863, "browser-refresh"}, {32864, "browser-favorites"}, {32866, "off"},
};

struct Modifier {
  std::string_view name;
  std::uint8_t bit;
};
// The combination dialog's four boxes, in the order its text names them.
constexpr Modifier kModifiers[] = {{"Ctrl", 0x01}, {"Shift", 0x02}, {"Alt", 0x04}, {"Win", 0x08}};

constexpr int kVirtualKeys = 256;
constexpr int kMaxKeys = 2;  // the dialog takes two keys after its modifiers

bool IsModifierName(std::string_view name) {
  for (const Modifier& m : kModifiers) {
    if (m.name == name) return true;
  }
  return false;
}

// The dialog's name of a key code: the first virtual key that captures it.
std::optional<std::string_view> KeyName(std::uint8_t usage) {
  for (int vk = 0; vk < kVirtualKeys; ++vk) {
    const settings::KeyUsage key = settings::VirtualKeyToUsage(static_cast<std::uint32_t>(vk));
    if (key.code == usage && !key.name.empty() && key.name != "NULL" && !IsModifierName(key.name)) return key.name;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> KeyCode(std::string_view name) {
  for (int vk = 0; vk < kVirtualKeys; ++vk) {
    const settings::KeyUsage key = settings::VirtualKeyToUsage(static_cast<std::uint32_t>(vk));
    if (key.code != 0 && !IsModifierName(key.name) && sys::SameName(key.name, name)) return key.code;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> ParseCombination(std::string_view text) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    // A "+" that stands where a name belongs is the keypad's plus key.
    std::size_t cut = text.find('+', text.front() == '+' ? 1 : 0);
    if (cut == std::string_view::npos) cut = text.size();
    parts.push_back(text.substr(0, cut));
    text.remove_prefix(cut == text.size() ? cut : cut + 1);
  }
  std::uint8_t modifiers = 0;
  std::array<std::uint8_t, kMaxKeys> keys{};
  int keyCount = 0;
  for (std::string_view part : parts) {
    bool isModifier = false;
    for (const Modifier& m : kModifiers) {
      if (sys::SameName(m.name, part)) {
        if (keyCount > 0 || (modifiers & m.bit)) return std::nullopt;  // modifiers first, once each
        modifiers |= m.bit;
        isModifier = true;
      }
    }
    if (isModifier) continue;
    const auto code = KeyCode(part);
    if (!code || keyCount == kMaxKeys) return std::nullopt;
    keys[static_cast<std::size_t>(keyCount++)] = *code;
  }
  if (modifiers == 0 && keyCount == 0) return std::nullopt;
  return settings::MakeFunctionCode(settings::kKindKeyboard, modifiers, keys[0], keys[1]);
}

std::optional<std::string> CombinationText(std::uint32_t code) {
  if (code >> 24 != settings::kKindKeyboard) return std::nullopt;
  const auto modifiers = static_cast<std::uint8_t>(code >> 16);
  std::string text;
  for (const Modifier& m : kModifiers) {
    if (modifiers & m.bit) text += std::string(text.empty() ? "" : "+") + std::string(m.name);
  }
  for (std::uint8_t usage : {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)}) {
    if (usage == 0) continue;
    const auto name = KeyName(usage);
    if (!name) return std::nullopt;
    text += std::string(text.empty() ? "" : "+") + std::string(*name);
  }
  // Keys that share a name (the keypad's digits and the row's) do not come back as they were.
  if (text.empty() || ParseCombination(text) != code) return std::nullopt;
  return text;
}

}  // namespace

std::string FunctionWord(std::uint32_t code) {
  for (const Identifier& id : kIdentifiers) {
    if (settings::FindMenuFunction(id.commandId)->code == code) return std::string(id.word);
  }
  if (auto combination = CombinationText(code)) return *combination;
  return CodeText(code);
}

std::string CodeText(std::uint32_t code) { return "0x" + sys::HexNumber(code, 8, sys::HexCase::kUpper); }

std::optional<std::uint32_t> ParseFunctionWord(std::string_view word) {
  for (const Identifier& id : kIdentifiers) {
    if (sys::SameName(id.word, word)) return settings::FindMenuFunction(id.commandId)->code;
  }
  if (word.starts_with("0x") || word.starts_with("0X")) {
    const auto code = sys::ParseNumber<std::uint32_t>(word, sys::NumberBase::kHex);
    // Codes a button can hold: every one the decoder names (and off, which it leaves blank).
    if (code && (*code == settings::kButtonOff || !settings::DecodeFunction(*code).empty())) return code;
    return std::nullopt;
  }
  return ParseCombination(word);
}

std::string FunctionVocabulary() {
  std::string text;
  for (const Identifier& id : kIdentifiers) text += std::string(text.empty() ? "" : ", ") + std::string(id.word);
  return text +
         "; or a key combination such as Ctrl+Shift+A (modifiers Ctrl, Shift, Alt, Win, then up to two keys)"
         "; or a function code such as 0x04029201";
}

}  // namespace device
