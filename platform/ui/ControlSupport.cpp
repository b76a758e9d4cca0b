/*
 * Lets a control's procedure reach its parent and the painter: notifications and colour requests
 * go out as messages to the window ParentOf picks.
 */
#include "platform/ui/ControlSupport.h"

#include "platform/gdi/GdiObject.h"
#include "platform/ui/Desktop.h"

namespace ui {

HWND ParentOf(const Window* w) { return w->IsChild() ? w->parent : w->owner; }

void Notify(Desktop& d, HWND hwnd, UINT code) {
  Window* w = d.Tree().Find(hwnd);
  if (!w) return;
  // The id takes the low word and the code the high word: id 5 with EN_CHANGE (0x300) gives wParam
  // 0x03000005.
  d.Send(ParentOf(w), WM_COMMAND, MAKEWPARAM(static_cast<int>(w->id), static_cast<int>(code)),
         reinterpret_cast<LPARAM>(hwnd));
}

void PaintBackground(Desktop& d, HWND hwnd, UINT ctlMsg, CDC& dc, const CRect& rect, COLORREF fallback) {
  Window* w = d.Tree().Find(hwnd);
  auto* brush = reinterpret_cast<CBrush*>(
      d.Send(ParentOf(w), ctlMsg, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(hwnd)));
  if (brush) {
    // A hollow brush still counts as an answer: nothing is filled, and the fallback colour is not
    // used either.
    if (!brush->IsHollow()) dc.FillSolidRect(&rect, brush->Color());
  } else {
    dc.FillSolidRect(&rect, fallback);
    dc.SetBkMode(TRANSPARENT);
  }
}

void SelectFont(Window* w, CDC& dc) {
  if (w->font && w->font->IsCreated()) dc.SelectObject(w->font);
}

void Redraw(Desktop& d, HWND hwnd) {
  if (!d.IsWindow(hwnd)) return;
  d.Painter().Invalidate(hwnd, nullptr, true);
  d.Painter().UpdateWindow(hwnd);
}

}  // namespace ui
