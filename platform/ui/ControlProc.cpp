/*
 * Decodes each message for a built-in control and hands it to one virtual handler, whose helpers
 * act on the desktop and window that Handle stored.
 */
#include "platform/ui/ControlProc.h"

#include <string>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Desktop.h"

namespace ui {

std::optional<LRESULT> ControlProc::Handle(Desktop& desktop, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Set before the dispatch because D(), H() and W() read them; desktop_ is null until the first
  // message.
  desktop_ = &desktop;
  hwnd_ = hwnd;
  switch (msg) {
    case WM_CREATE: return OnCreate();
    case WM_PAINT: return OnPaint();
    case WM_ERASEBKGND: return OnEraseBkgnd();
    case WM_NCHITTEST: return OnNcHitTest();
    case WM_GETDLGCODE: return OnGetDlgCode();
    // Each 16-bit half is sign-extended, so a low word of 0xFFFF gives x = -1.
    case WM_LBUTTONDOWN: return OnLButtonDown(PointFromLParam(lParam));
    case WM_LBUTTONUP: return OnLButtonUp(PointFromLParam(lParam));
    case WM_MOUSEMOVE: return OnMouseMove(PointFromLParam(lParam));
    case WM_MOUSELEAVE: return OnMouseLeave();
    case WM_KEYDOWN: return OnKeyDown(static_cast<UINT>(wParam));
    case WM_KEYUP: return OnKeyUp(static_cast<UINT>(wParam));
    case WM_CHAR: return OnChar(static_cast<char32_t>(wParam));
    case WM_SETFOCUS: return OnSetFocus();
    case WM_KILLFOCUS: return OnKillFocus();
    case WM_CAPTURECHANGED: return OnCaptureChanged();
    case WM_TIMER: return OnTimer(static_cast<UINT_PTR>(wParam));
    // A null lParam becomes empty text, since a string_view cannot be built from null.
    case WM_SETTEXT: return OnSetText(lParam ? reinterpret_cast<const char*>(lParam) : "");
    default: return OnClassMessage(msg, wParam, lParam);
  }
}

Window* ControlProc::W() const { return desktop_->Tree().Find(hwnd_); }

LRESULT ControlProc::ShowText(std::string_view text) {
  D().SetWindowText(H(), std::string(text));
  D().Painter().Invalidate(H(), nullptr, true);
  return TRUE;
}

// The ui:: prefix picks the free function; a bare name would find this member.
void ControlProc::Redraw() { ui::Redraw(D(), H()); }

void ControlProc::Notify(UINT code) { ui::Notify(D(), H(), code); }

}  // namespace ui
