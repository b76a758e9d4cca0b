#include "quillon/ctl/FunctionNames.h"

#include "platform/input/KeyNames.h"
#include "platform/sys/Hex.h"
#include "platform/sys/Text.h"
#include "quillon/settings/ButtonFunctions.h"

#include <algorithm>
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

// The dialog takes two keys after its modifiers, whose bits are the code's modifier byte.
constexpr std::size_t kMaxKeys = 2;

std::optional<std::uint32_t> ParseCombination(std::string_view text) {
  const auto combination = input::ParseKeyCombination(text, kMaxKeys);
  if (!combination) return std::nullopt;
  std::array<std::uint8_t, kMaxKeys> keys{};
  std::copy(combination->keys.begin(), combination->keys.end(), keys.begin());
  return settings::MakeFunctionCode(settings::kKindKeyboard, combination->modifiers, keys[0], keys[1]);
}

std::optional<std::string> CombinationText(std::uint32_t code) {
  if (code >> 24 != settings::kKindKeyboard) return std::nullopt;
  input::KeyCombination combination{static_cast<std::uint8_t>(code >> 16), {}};
  for (std::uint8_t usage : {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)}) {
    if (usage != 0) combination.keys.push_back(usage);
  }
  // Only a text that reads back as the same code names it (no modifier bits beyond the four, no
  // key after an empty one).
  auto text = input::KeyCombinationText(combination);
  if (!text || ParseCombination(*text) != code) return std::nullopt;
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
