/*
 * Passes each scripted input call straight to the matching ui::Desktop entry point, through an
 * adapter that callers get only as an InputDriver.
 */
#include "quillon/app/InputDriver.h"

#include "platform/ui/Desktop.h"

namespace app {

namespace {

class DesktopInputDriver final : public InputDriver {
public:
  explicit DesktopInputDriver(ui::Desktop& desktop) : desktop_(desktop) {}
  void MovePointer(CPoint screen) override { desktop_.MouseMove(screen); }
  void LeftButton(bool down, CPoint screen) override { desktop_.MouseButton(ui::MouseButtonId::Left, down, screen); }
  void Key(UINT virtualKey, bool down) override { desktop_.Key(virtualKey, down); }
  void Character(char32_t character) override { desktop_.Char(character); }

private:
  // Borrowed, not owned: the desktop must outlive the driver that MakeDesktopInputDriver hands
  // out.
  ui::Desktop& desktop_;
};

}  // namespace

std::unique_ptr<InputDriver> MakeDesktopInputDriver(ui::Desktop& desktop) {
  return std::make_unique<DesktopInputDriver>(desktop);
}

}  // namespace app
