#pragma once
// Input as a user gives it, for tests and scripted runs: pointer moves, presses and clicks at
// screen points, the wheel, keys and typed text. The headless backend feeds it straight to the
// desktop's input routing; the X11 one sends it through the display server (XTest), so the
// same case tables run against both. Every call returns after the program has handled what
// the input caused (unless the driver is told not to pump, e.g. while a modal loop runs).

#include <string>

#include "platform/ui/Defs.h"

namespace ui {

enum class MouseButtonId { Left, Right, Middle, X1, X2 };

class InputDriver {
public:
  virtual ~InputDriver() = default;

  virtual void MoveTo(CPoint screen) = 0;
  virtual void Press(CPoint screen, MouseButtonId button = MouseButtonId::Left) = 0;
  virtual void Release(CPoint screen, MouseButtonId button = MouseButtonId::Left) = 0;
  void Click(CPoint screen, MouseButtonId button = MouseButtonId::Left) {
    Press(screen, button);
    Release(screen, button);
  }
  // Notches of the wheel at a screen point; positive turns it away from the user, or to the
  // right when horizontal.
  virtual void Wheel(CPoint screen, int notches, bool horizontal = false) = 0;
  virtual void KeyDown(UINT vk) = 0;
  virtual void KeyUp(UINT vk) = 0;
  void KeyPress(UINT vk) {
    KeyDown(vk);
    KeyUp(vk);
  }
  // UTF-8 text, as the characters a user types.
  virtual void Type(const std::string& utf8) = 0;
  // When false, input is only queued; the test pumps itself (e.g. inside a modal loop).
  virtual void SetPumpAfterInput(bool pump) = 0;
};

}  // namespace ui
