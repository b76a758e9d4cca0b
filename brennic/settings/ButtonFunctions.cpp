/*
 * Translates between the words of a button's function and the fields of its record.
 * ParseButtonFunction checks the words and yields a ButtonFunction, which SetButtonFunction stores
 * in a record; ButtonFunctionWords goes from the record back to words. Both directions share the
 * tables of named types and modifier bits, so a changed entry affects reading and writing alike.
 * Key names pass through KeyOf and NameOf, which adapt the key code functions to what the
 * combination functions expect.
 */
#include "brennic/settings/ButtonFunctions.h"

#include <cstdio>

#include "brennic/settings/KeyCodeNames.h"
#include "platform/input/KeyNames.h"
#include "platform/sys/Text.h"

namespace brennic {

namespace {

struct NamedType {
  std::uint8_t type;
  std::string_view name;
};

// Once published these words are part of the settings files and the JSON output: never rename
// one. The edit shortcuts are the monitor's; the others are the mouse's own functions that a
// new profile gives its buttons (left, right and middle for buttons 1..3, back and forward for
// the side buttons 4 and 5, off for buttons 11..13).
constexpr NamedType kNamedTypes[] = {
    {53, "cut"},  {54, "copy"},  {55, "paste"},   {56, "undo"},    {57, "select-all"}, {58, "find"},
    {59, "new"},  {60, "save"},  {0, "off"},      {1, "left"},     {2, "right"},       {3, "middle"},
    {8, "back"},  {7, "forward"},
};

constexpr std::string_view kKeyWord = "key";
constexpr std::string_view kMacroWord = "macro";
constexpr std::string_view kProgramWord = "program";
constexpr std::string_view kMouseWord = "mouse";

// The combination's modifiers as the record's modifier byte, and back.
struct ModifierPair {
  std::uint8_t combination;
  std::uint8_t record;
};
constexpr ModifierPair kModifierPairs[] = {
    {input::kCtrl, kKeyCtrl}, {input::kShift, kKeyShift}, {input::kAlt, kKeyAlt}, {input::kWin, kKeyWin}};

// Ctrl+Shift becomes 0x04 | 0x02 = 0x06. Without modifiers the result is 0; the bit
// kKeyNoModifiers is not set here.
std::uint8_t RecordModifiers(std::uint8_t combination) {
  std::uint8_t bits = 0;
  for (const ModifierPair& m : kModifierPairs) bits |= (combination & m.combination) ? m.record : 0;
  return bits;
}

// What the monitor presses: none at all when bit 0 is set, else the four bits it knows.
std::uint8_t CombinationModifiers(std::uint8_t record) {
  // Bit 0 overrides the others: 0x05 gives no modifiers although the Ctrl bit is set.
  if (record & kKeyNoModifiers) return 0;
  std::uint8_t bits = 0;
  for (const ModifierPair& m : kModifierPairs) bits |= (record & m.record) ? m.combination : 0;
  return bits;
}

// The use kKeyFunction refuses the mouse button codes 240..244, which a macro step would accept.
std::optional<std::uint8_t> KeyOf(std::string_view name) { return KeyCodeOfName(name, KeyUse::kKeyFunction); }
std::optional<std::string> NameOf(std::uint8_t code) { return KeyCodeName(code); }
// The form matches what KeyCodeOfName reads as hexadecimal, so a number written here can be read
// by KeyOf if the code is one it takes.
std::optional<std::string> NumberOf(std::uint8_t code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", code);
  return std::string(text);
}

std::string KeyText(std::uint8_t modifiers, std::uint8_t key) {
  input::KeyCombination combination{CombinationModifiers(modifiers), {}};
  // Key 0 stands for modifiers alone, so it must not enter the list as a key.
  if (key != 0) combination.keys.push_back(key);
  if (auto text = input::KeyCombinationText(combination, NameOf, KeyOf)) return *text;
  // A modifier key used as the key reads back as a modifier by its name: by its number.
  if (auto text = input::KeyCombinationText(combination, NumberOf, KeyOf)) return *text;
  // A key the monitor does not type (or none at all): shown, though it is not taken back.
  std::string text;
  // The keys are dropped so that the modifiers can be written alone, followed by a plus sign and
  // the key's number. Without modifiers the number stands by itself, so key 0 gives 0x00.
  combination.keys.clear();
  if (combination.modifiers != 0) text = input::KeyCombinationText(combination).value_or("") + "+";
  return text + *NumberOf(key);
}

const NamedType* TypeNamed(std::string_view name) {
  for (const NamedType& t : kNamedTypes) {
    if (sys::SameName(t.name, name)) return &t;
  }
  return nullptr;
}

// Null means the type has no word of its own. ButtonFunctionWords then falls back to `mouse N`,
// and the parser's refusal of a host type picks a hint by type.
const NamedType* NameOfType(std::uint8_t type) {
  for (const NamedType& t : kNamedTypes) {
    if (t.type == type) return &t;
  }
  return nullptr;
}

// These types have their own spelling, so `mouse N` refuses them. Types the mouse carries out are
// accepted by number even when they have a name: `mouse 1` is taken and later written as `left`.
bool IsHostType(std::uint8_t type) {
  return type == kFunctionKey || type == kFunctionMacro || type == kFunctionRunProgram ||
         (type >= kFirstEditShortcut && type <= kLastEditShortcut);
}

std::string WrongCount(std::string_view function, std::string_view takes) {
  return std::string(function) + " takes " + std::string(takes);
}

}  // namespace

// The first word selects the function and the rest are its arguments. Each branch checks the
// number of arguments itself, so surplus words are refused and not ignored.
Parsed<ButtonFunction> ParseButtonFunction(std::span<const std::string> words) {
  using Result = Parsed<ButtonFunction>;
  if (words.empty()) return Result::Fail("a button needs a function (" + FunctionVocabulary() + ")");
  const std::string& name = words[0];
  const std::span<const std::string> rest = words.subspan(1);
  if (sys::SameName(name, kKeyWord)) {
    if (rest.size() != 1) return Result::Fail(WrongCount(kKeyWord, "one combination, such as Ctrl+Shift+A or F5"));
    const auto combination = input::ParseKeyCombination(rest[0], 1, KeyOf);
    if (!combination) {
      return Result::Fail("unknown key combination '" + rest[0] +
                          "' (the modifiers Ctrl, Shift, Alt, Win, then one key: A..Z, 0..9, F1..F12, Enter, Esc, "
                          "Back, Tab, Space, Prior, Next, Home, End, Insert, Delete, Left, Right, Up, Down, ... or "
                          "its code, such as 0x33)");
    }
    // Ctrl+Shift+D gives modifiers 0x06 and key 7. A combination without a key is stored with key
    // 0, which KeyText reads back as modifiers alone.
    return Result::Ok({kFunctionKey, RecordModifiers(combination->modifiers),
                       combination->keys.empty() ? std::uint8_t{0} : combination->keys[0], {}});
  }
  if (sys::SameName(name, kMacroWord)) {
    if (!rest.empty()) return Result::Fail(WrongCount(kMacroWord, "nothing more (its steps are set by macro)"));
    return Result::Ok({kFunctionMacro, 0, 0, {}});
  }
  if (sys::SameName(name, kProgramWord)) {
    if (rest.size() != 1) return Result::Fail(WrongCount(kProgramWord, "one path"));
    const std::string& path = rest[0];
    // One byte less than the field leaves room for an ending zero. The limit counts bytes, so a
    // character outside ASCII uses more than one in UTF-8.
    constexpr std::size_t kMaxPath = sizeof(ButtonRecord::program) - 1;
    if (path.empty()) return Result::Fail("program needs a path");
    if (path.size() > kMaxPath) {
      return Result::Fail("the program's path holds at most " + std::to_string(kMaxPath) + " bytes, not " +
                          std::to_string(path.size()));
    }
    // The bytes are taken as unsigned so that those from 0x80 up, as in UTF-8 names, pass; as
    // negative values they would fall below 0x20 and be refused.
    for (unsigned char c : path) {
      if (c < 0x20 || c == 0x7F) return Result::Fail("the program's path holds a control character");
    }
    return Result::Ok({kFunctionRunProgram, 0, 0, path});
  }
  if (sys::SameName(name, kMouseWord)) {
    // A wrong count of words and an unreadable number both end as an empty `type`, so one message
    // serves both.
    const auto type = rest.size() == 1 ? sys::ParseNumber<std::uint8_t>(rest[0]) : std::nullopt;
    if (!type) return Result::Fail(WrongCount(kMouseWord, "the number of a function of the mouse, 0..255"));
    if (IsHostType(*type)) {
      // The message gives the spelling to use: 53 leads to `cut`, while 17 has no entry in the
      // table and leads to `program PATH`.
      const NamedType* named = NameOfType(*type);
      return Result::Fail("mouse " + rest[0] + " is a function of the monitor: write it as " +
                          (named ? std::string(named->name)
                                 : *type == kFunctionKey ? "key COMBINATION"
                                 : *type == kFunctionMacro ? "macro"
                                                           : "program PATH"));
    }
    return Result::Ok({*type, 0, 0, {}});
  }
  if (const NamedType* named = TypeNamed(name)) {
    if (!rest.empty()) return Result::Fail(WrongCount(named->name, "nothing more"));
    return Result::Ok({named->type, 0, 0, {}});
  }
  return Result::Fail("unknown function '" + name + "' (" + FunctionVocabulary() + ")");
}

// For `macro`, the named functions and `mouse N` neither branch applies: only the type changes,
// and the events, name and path stay in the record.
void SetButtonFunction(ButtonRecord& record, const ButtonFunction& function) {
  record.type = function.type;
  if (function.type == kFunctionKey) {
    // A key function keeps its modifier byte in `state`, the field that holds press or release in
    // a macro. ButtonFunctionWords reads it from the same place, so the two must change together.
    record.events[0] = {function.key, function.modifiers, 0};
    record.eventCount = 1;
    SetMacroName(record, "");
  } else if (function.type == kFunctionRunProgram) {
    SetFieldText(record.program, function.program);
  }
}

std::vector<std::string> ButtonFunctionWords(const ButtonRecord& record) {
  switch (record.type) {
    case kFunctionKey: return {std::string(kKeyWord), KeyText(record.events[0].state, record.events[0].key)};
    case kFunctionMacro: return {std::string(kMacroWord)};
    case kFunctionRunProgram: return {std::string(kProgramWord), FieldText(record.program)};
    default: break;
  }
  // The name is tried before the number, so type 8 is written as `back`, not `mouse 8`.
  if (const NamedType* named = NameOfType(record.type)) return {std::string(named->name)};
  return {std::string(kMouseWord), std::to_string(record.type)};
}

std::string ButtonFunctionText(const ButtonRecord& record) {
  std::string text;
  // The words are joined without quoting, so a path with spaces is no longer one word; use
  // ButtonFunctionWords where the words must stay apart.
  for (const std::string& word : ButtonFunctionWords(record)) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The views point to string literals, so they stay valid after the vector is gone.
std::vector<std::string_view> FunctionNames() {
  std::vector<std::string_view> names{kKeyWord, kMacroWord, kProgramWord, kMouseWord};
  for (const NamedType& t : kNamedTypes) names.push_back(t.name);
  return names;
}

std::string FunctionVocabulary() {
  // The four forms with their arguments are written out here and must follow changes to the key
  // words above; the named functions come from the table.
  std::string text = "key COMBINATION, macro, program PATH, mouse N";
  for (const NamedType& t : kNamedTypes) text += ", " + std::string(t.name);
  return text;
}

}  // namespace brennic
