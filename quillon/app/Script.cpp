/*
 * Turns script text into a list of actions, all or nothing: the first bad line ends the parse with
 * an error. Each line is trimmed, its first word is lower-cased as the verb, and the verb decides
 * how the remainder is read. NextWord consumes the words from the same view, so anything still
 * left after the arguments is an extra word and fails the line.
 */
#include "quillon/app/Script.h"

#include <cctype>
#include <charconv>

namespace app {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Since isspace counts a carriage return as blank, lines ending in CR LF parse like those ending
// in LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The next blank-separated word of `rest`, which moves past it.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  size_t end = 0;
  while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

// Accepts a word only if all of it is a number in range. "12px" stops early, "+5" is refused
// because from_chars takes no plus sign, and a missing word or an overflow comes back as an error
// code.
std::optional<int> Number(std::string_view word, int min, int max) {
  int value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || value < min || value > max) return std::nullopt;
  return value;
}

constexpr int kMaxCoordinate = 32767;
constexpr int kMaxWaitMs = 3600 * 1000;

}  // namespace

std::optional<UINT> VirtualKeyByName(std::string_view name) {
  const std::string key = Lower(name);
  // The virtual keys of letters and digits equal their upper-case ASCII codes, so "c" gives 0x43.
  // A lone "f" is settled here as a letter and does not reach the function-key case below.
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
    return static_cast<UINT>(std::toupper(static_cast<unsigned char>(key[0])));
  }
  struct Named {
    const char* name;
    UINT vk;
  };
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
    // The function keys have consecutive codes: "f5" gives VK_F1 + 4, while "f0" and "f13" are out
    // of range and give none.
    if (auto n = Number(std::string_view(key).substr(1), 1, 12)) return static_cast<UINT>(VK_F1 + *n - 1);
  }
  return std::nullopt;
}

std::optional<std::vector<ScriptAction>> ParseScript(std::string_view text, std::string* error) {
  std::vector<ScriptAction> actions;
  int lineNumber = 0;
  // Reads lineNumber by reference, so the message names the line being parsed at the time of the
  // failure.
  auto fail = [&](const std::string& what) -> std::optional<std::vector<ScriptAction>> {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + what;
    return std::nullopt;
  };
  while (!text.empty()) {
    // Counted before blank lines and comments are skipped, so the numbers match those an editor
    // shows.
    ++lineNumber;
    const size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // A last line without a newline takes the rest of the text, which ends the loop.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    std::string_view rest = Trim(line);
    if (rest.empty() || rest.front() == '#') continue;

    ScriptAction action;
    action.line = lineNumber;
    const std::string verb = Lower(NextWord(rest));
    if (verb == "move" || verb == "click") {
      auto x = Number(NextWord(rest), 0, kMaxCoordinate);
      auto y = Number(NextWord(rest), 0, kMaxCoordinate);
      if (!x || !y || !Trim(rest).empty()) return fail(verb + " takes two screen coordinates, X Y");
      action.kind = verb == "move" ? ScriptAction::Kind::Move : ScriptAction::Kind::Click;
      action.point = CPoint(*x, *y);
    } else if (verb == "key") {
      std::string_view names = NextWord(rest);
      if (names.empty() || !Trim(rest).empty()) return fail("key takes one key name, such as Enter or Ctrl+C");
      // Splits at each plus sign: "Ctrl+C" gives VK_CONTROL, then 'C'. A trailing or doubled plus
      // leaves an empty name, which fails as an unknown key.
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
      std::string_view after = Trim(line);
      // Drops the four letters of the verb and one blank, so a second blank before the text is
      // typed too. Blanks at the end of the line are already trimmed off. With the verb alone, the
      // minimum keeps the removal within the four characters there are.
      after.remove_prefix(std::min(after.size(), size_t{5}));
      if (after.empty()) return fail("type takes the text to type");
      action.kind = ScriptAction::Kind::Type;
      action.text = std::string(after);
    } else if (verb == "wait") {
      auto ms = Number(NextWord(rest), 0, kMaxWaitMs);
      if (!ms || !Trim(rest).empty()) return fail("wait takes milliseconds");
      action.kind = ScriptAction::Kind::Wait;
      action.ms = *ms;
    } else if (verb == "screenshot") {
      // The whole remainder is the name, so it may contain blanks, and its case is kept.
      std::string_view file = Trim(rest);
      if (file.empty()) return fail("screenshot takes a file name");
      action.kind = ScriptAction::Kind::Screenshot;
      action.text = std::string(file);
    } else if (verb == "quit") {
      if (!Trim(rest).empty()) return fail("quit takes nothing");
      action.kind = ScriptAction::Kind::Quit;
    } else {
      return fail("unknown action '" + verb + "'");
    }
    actions.push_back(std::move(action));
  }
  return actions;
}

}  // namespace app
