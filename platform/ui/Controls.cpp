// The standard controls' window classes by name, and the thin wrappers the programs use.

#include "platform/ui/Controls.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Resources.h"

namespace ui {

// Compares the whole name, case included. A name that is not built in gives nullptr, so the caller
// must check before using the result, which it owns.
std::unique_ptr<ClassProc> MakeBuiltinClassProc(const std::string& className) {
  if (className == kButtonClass) return MakeButtonProc();
  if (className == kStaticClass) return MakeStaticProc();
  if (className == kEditClass) return MakeEditProc();
  if (className == kProgressClass) return MakeProgressProc();
  if (className == kTrackbarClass) return MakeTrackbarProc();
  if (className == kToolTipClass) return MakeToolTipProc();
  if (className == kDialogClass) return MakeDialogProc();
  return nullptr;
}

}  // namespace ui

// --- Wrappers ---------------------------------------------------------------------------

BOOL CButton::Create(std::string_view caption, DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  return CWnd::Create(ui::kButtonClass, caption, style, rect, parent, id);
}

// Handles only WM_DRAWITEM, whose lParam carries the DRAWITEMSTRUCT pointer; FALSE reports any
// other message as not handled here. `result` may be null.
BOOL CButton::OnChildNotify(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
  if (msg == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result) *result = TRUE;
    return TRUE;
  }
  return FALSE;
}

BOOL CStatic::Create(std::string_view text, DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  return CWnd::Create(ui::kStaticClass, text, style, rect, parent, id);
}

BOOL CEdit::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  return CWnd::Create(ui::kEditClass, "", style, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const {
  // Both positions come back packed in one value, 16 bits each: a selection from 3 to 7 arrives as
  // 0x00070003. Each therefore reads as 0 to 65535.
  LRESULT r = SendMessage(EM_GETSEL);
  start = LOWORD(static_cast<std::uintptr_t>(r));
  end = HIWORD(static_cast<std::uintptr_t>(r));
}

BOOL CProgressCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  return CWnd::Create(ui::kProgressClass, "", style, rect, parent, id);
}

BOOL CSliderCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  return CWnd::Create(ui::kTrackbarClass, "", style, rect, parent, id);
}

void CSliderCtrl::SetRange(int min, int max, BOOL redraw) {
  // The minimum goes first with redraw off, so a repaint is requested at most once, with the
  // maximum, when both limits are in place.
  SendMessage(TBM_SETRANGEMIN, FALSE, min);
  SendMessage(TBM_SETRANGEMAX, redraw, max);
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  // WS_POPUP is added whatever style the caller passes, and the window starts out 1 by 1.
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ui::kToolTipClass, "", WS_POPUP | style, CRect(0, 0, 1, 1), parent,
                  0);
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, std::string_view text) {
  if (!tool) return FALSE;
  // `info` lives on this stack frame, so the pointer sent is good only until SendMessage returns;
  // a receiver that keeps the text must copy it.
  TOOLINFO info{tool->m_hWnd, std::string(text)};
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::UpdateTipText(std::string_view text, CWnd* tool) {
  if (!tool) return;
  TOOLINFO info{tool->m_hWnd, std::string(text)};
  SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
}

std::string CToolTipCtrl::GetText(CWnd* tool) const {
  // The handle is the question and `text` the answer, written through the pointer; it stays empty
  // if nothing fills it in. A null tool asks with a null handle.
  TOOLINFO info{tool ? tool->m_hWnd : nullptr, {}};
  SendMessage(TTM_GETTEXT, 0, reinterpret_cast<LPARAM>(&info));
  return info.text;
}
