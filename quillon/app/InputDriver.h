#pragma once
// The one seam through which scripted input reaches the program: pointer moves, left-button
// presses, keys and typed characters at screen coordinates. Headless, it is the desktop's
// input entry points; on a real display it can be injection into the display server, so the
// same scripts drive both.

#include <memory>

#include "platform/ui/Defs.h"

namespace ui {
class Desktop;
}

namespace app {

class InputDriver {
public:
  virtual ~InputDriver() = default;
  virtual void MovePointer(CPoint screen) = 0;
  virtual void LeftButton(bool down, CPoint screen) = 0;
  virtual void Key(UINT virtualKey, bool down) = 0;
  virtual void Character(char32_t character) = 0;
};

// Input given straight to the desktop's entry points, as a backend gives it.
std::unique_ptr<InputDriver> MakeDesktopInputDriver(ui::Desktop& desktop);

}  // namespace app
