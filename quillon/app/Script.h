#pragma once
// Scripts of user actions, one per line, in screen pixels:
//   move X Y | click X Y | key NAME | type TEXT | wait MS | screenshot FILE | quit
// A key NAME is a letter or digit, Enter, Esc, Tab, Space, Backspace, Delete, Home, End,
// Up, Down, Left, Right, F1..F12, Shift, Ctrl or Alt, or several joined by '+' (Ctrl+C),
// pressed in order and released in reverse. Blank lines and lines starting with '#' are
// skipped.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Defs.h"

namespace app {

struct ScriptAction {
  enum class Kind { Move, Click, Key, Type, Wait, Screenshot, Quit };
  Kind kind = Kind::Quit;
  int line = 0;
  CPoint point;            // Move, Click
  std::vector<UINT> keys;  // Key: virtual keys, pressed in order
  std::string text;        // Type: UTF-8 text; Screenshot: the file
  int ms = 0;              // Wait
};

// The actions of a script; none, with "line N: what is wrong" in `error`, when a line is not
// an action.
std::optional<std::vector<ScriptAction>> ParseScript(std::string_view text, std::string* error);

// The virtual key of a key name (case does not matter), or none.
std::optional<UINT> VirtualKeyByName(std::string_view name);

}  // namespace app
