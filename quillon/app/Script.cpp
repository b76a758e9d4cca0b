/*
 * Turns the text of a script into a list of actions, without running any of them. ParseScript cuts
 * the text into lines, takes the verb with NextWord and lets each verb's branch read its own
 * arguments from what remains. Key names go through VirtualKeyByName. The first bad line ends the
 * parse with no actions at all, so a caller never gets half a script.
 */
#include "quillon/app/Script.h"

#include <cctype>

#include "platform/sys/Text.h"

namespace app {

namespace {

// The next blank-separated word of `rest`, which moves past it.
std::string_view NextWord(std::string_view& rest) {
  // Both the word and `rest` are views into the caller's text, so nothing is copied and that text
  // must outlive them. At the end of a line the word is empty, which callers use to notice a
  // missing argument.
  rest = sys::Trim(rest);
  size_t end = 0;
  while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

std::optional<int> Number(std::string_view word, int min, int max) {
  return sys::ParseNumber<int>(word, sys::NumberBase::kDecimal, min, max);
}

constexpr int kMaxCoordinate = 32767;
constexpr int kMaxWaitMs = 3600 * 1000;

}  // namespace

std::optional<UINT> VirtualKeyByName(std::string_view name) {
  const std::string key = sys::Lower(name);
  // The virtual keys of letters and digits equal their upper-case ASCII codes, so "c" gives 0x43.
  // This also catches a lone "f" before the function keys are tried.
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
    return static_cast<UINT>(std::toupper(static_cast<unsigned char>(key[0])));
  }
  struct Named {
    const char* name;
    UINT vk;
  };
  // Compared with the lower-cased name, so entries here must be lower case or they never match.
  static constexpr Named kNames[] = {
      {"enter", VK_RETURN}, {"return", VK_RETURN},   {"esc", VK_ESCAPE},    {"escape", VK_ESCAPE}, {"tab", VK_TAB},
      {"space", VK_SPACE},  {"backspace", VK_BACK},  {"delete", VK_DELETE}, {"home", VK_HOME},     {"end", VK_END},
      {"up", VK_UP},        {"down", VK_DOWN},       {"left", VK_LEFT},     {"right", VK_RIGHT},   {"shift", VK_SHIFT},
      {"ctrl", VK_CONTROL}, {"control", VK_CONTROL}, {"alt", VK_MENU},
  };
  for (const Named& n : kNames) {
    if (key == n.name) return n.vk;
  }
  if (key.size() >= 2 && key[0] == 'f') {
    // "f5" parses 5 and gives VK_F1 + 4. A number outside 1 to 12, as in "f13", falls through to
    // none.
    if (auto n = Number(std::string_view(key).substr(1), 1, 12)) return static_cast<UINT>(VK_F1 + *n - 1);
  }
  return std::nullopt;
}

std::optional<std::vector<ScriptAction>> ParseScript(std::string_view text, std::string* error) {
  std::vector<ScriptAction> actions;
  // Counts blank and comment lines too, so that an error names the line as an editor shows it.
  // `fail` captures it by reference and reports the current value.
  int lineNumber = 0;
  auto fail = [&](const std::string& what) -> std::optional<std::vector<ScriptAction>> {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + what;
    return std::nullopt;
  };
  while (!text.empty()) {
    ++lineNumber;
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // A last line without a newline takes the rest of the text, and emptying `text` here is what
    // ends the loop.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    std::string_view rest = sys::Trim(line);
    if (rest.empty() || rest.front() == '#') continue;

    ScriptAction action;
    action.line = lineNumber;
    const std::string verb = sys::Lower(NextWord(rest));
    if (verb == "move" || verb == "click") {
      auto x = Number(NextWord(rest), 0, kMaxCoordinate);
      auto y = Number(NextWord(rest), 0, kMaxCoordinate);
      if (!x || !y || !sys::Trim(rest).empty()) return fail(verb + " takes two screen coordinates, X Y");
      action.kind = verb == "move" ? ScriptAction::Kind::Move : ScriptAction::Kind::Click;
      action.point = CPoint(*x, *y);
    } else if (verb == "key") {
      std::string_view names = NextWord(rest);
      if (names.empty() || !sys::Trim(rest).empty()) return fail("key takes one key name, such as Enter or Ctrl+C");
      // Takes one name per turn: "Ctrl+C" pushes VK_CONTROL, then 0x43, and stops as no '+' is
      // left. A stray '+', as in "Ctrl+", leaves an empty name, which is refused as unknown.
      for (;;) {
        const size_t plus = names.find('+');
        const std::string_view name = names.substr(0, plus);
        auto vk = VirtualKeyByName(name);
        if (!vk) return fail("unknown key '" + std::string(name) + "'");
        action.keys.push_back(*vk);
        if (plus == std::string_view::npos) break;
        names.remove_prefix(plus + 1);
      }
      action.kind = ScriptAction::Kind::Key;
    } else if (verb == "type") {
      // Everything after one blank is the text, blanks inside included.
      std::string_view after = sys::Trim(line);
      // Five is "type" plus one blank, so "type  hi" keeps the second blank and types " hi".
      // Blanks at the end of the line are already trimmed. The bound covers a bare "type", which
      // has only four characters.
      after.remove_prefix(std::min(after.size(), size_t{5}));
      if (after.empty()) return fail("type takes the text to type");
      action.kind = ScriptAction::Kind::Type;
      action.text = std::string(after);
    } else if (verb == "wait") {
      auto ms = Number(NextWord(rest), 0, kMaxWaitMs);
      if (!ms || !sys::Trim(rest).empty()) return fail("wait takes milliseconds");
      action.kind = ScriptAction::Kind::Wait;
      action.ms = *ms;
    } else if (verb == "screenshot") {
      // Takes the whole remainder instead of one word, so a file name may contain blanks.
      std::string_view file = sys::Trim(rest);
      if (file.empty()) return fail("screenshot takes a file name");
      action.kind = ScriptAction::Kind::Screenshot;
      action.text = std::string(file);
    } else if (verb == "quit") {
      if (!sys::Trim(rest).empty()) return fail("quit takes nothing");
      action.kind = ScriptAction::Kind::Quit;
    } else {
      return fail("unknown action '" + verb + "'");
    }
    actions.push_back(std::move(action));
  }
  return actions;
}

}  // namespace app
