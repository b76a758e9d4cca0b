#pragma once
// A built-in control's procedure with its messages decoded once into typed handlers, as
// CWnd::OnWndMsg does for windows. A handler answers the message, or returns kDefault to leave
// it to the common default processing, which every handler of this base does. The window and
// its desktop are at hand inside a handler (D(), H(), W()).

#include <optional>
#include <string_view>

#include "platform/ui/Window.h"

namespace ui {

class Desktop;

class ControlProc : public ClassProc {
public:
  std::optional<LRESULT> Handle(Desktop& desktop, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) final;

protected:
  using Result = std::optional<LRESULT>;
  static constexpr Result kDefault = std::nullopt;

  Desktop& D() const { return *desktop_; }
  HWND H() const { return hwnd_; }
  Window* W() const;

  // WM_SETTEXT as the text controls answer it: the text becomes the window's and the control
  // is drawn again.
  LRESULT ShowText(std::string_view text);
  // Invalidates and paints at once.
  void Redraw();
  // WM_COMMAND with the notification code to the parent.
  void Notify(UINT code);

  virtual Result OnCreate() { return kDefault; }
  virtual Result OnPaint() { return kDefault; }
  virtual Result OnEraseBkgnd() { return kDefault; }
  virtual Result OnNcHitTest() { return kDefault; }
  virtual Result OnGetDlgCode() { return kDefault; }
  virtual Result OnLButtonDown(CPoint) { return kDefault; }
  virtual Result OnLButtonUp(CPoint) { return kDefault; }
  virtual Result OnMouseMove(CPoint) { return kDefault; }
  virtual Result OnMouseLeave() { return kDefault; }
  virtual Result OnKeyDown(UINT) { return kDefault; }
  virtual Result OnKeyUp(UINT) { return kDefault; }
  virtual Result OnChar(char32_t) { return kDefault; }
  virtual Result OnSetFocus() { return kDefault; }
  virtual Result OnKillFocus() { return kDefault; }
  virtual Result OnCaptureChanged() { return kDefault; }
  virtual Result OnTimer(UINT_PTR) { return kDefault; }
  virtual Result OnSetText(std::string_view) { return kDefault; }
  // The class's own messages (BM_, EM_, TTM_ ...) and any other not decoded above.
  virtual Result OnClassMessage(UINT, WPARAM, LPARAM) { return kDefault; }

private:
  Desktop* desktop_ = nullptr;
  HWND hwnd_ = nullptr;
};

}  // namespace ui
