#pragma once
// Painting of one desktop: the invalid areas of the windows, the order in which they paint
// (parents before the children over them), the area a window may draw on, the begin/end-paint
// work, and handing finished pixels to the backend. Child windows draw straight onto their
// top-level window's surface, so a parent without WS_CLIPCHILDREN that repaints an area
// makes the children over it repaint too, after it, and nothing is erased unless a handler
// erases it.
//
// A window's painting runs on the window's thread; calls from other threads are carried
// there.

#include "platform/gdi/Region.h"
#include "platform/ui/Defs.h"

class CDC;

namespace ui {

class DesktopServices;
struct Window;

class PaintScheduler {
public:
  explicit PaintScheduler(DesktopServices& desktop) : d_(desktop) {}

  // rect in client coordinates; null means the whole client area.
  void Invalidate(HWND hwnd, const CRect* rect, bool erase);
  void Validate(HWND hwnd, const CRect* rect);
  bool UpdateWindow(HWND hwnd);
  bool RedrawWindow(HWND hwnd, const CRect* rect, UINT flags);
  // The area a window may draw on, in its client coordinates (its rectangle, its shape, its
  // parents' areas, and siblings or children left out as the clip styles ask).
  gdi::Region VisibleClientRegion(HWND hwnd) const;
  gdi::Region VisibleWindowRegion(HWND hwnd) const;  // window coordinates, frame included
  bool BindDC(HWND hwnd, CDC& dc, bool wholeWindow) const;
  CRect BeginPaint(HWND hwnd, CDC& dc, bool* erased);
  void EndPaint(HWND hwnd, const CRect& painted);
  // Shows a part (client coordinates) of the window's top-level surface.
  void Present(HWND hwnd, const CRect& clientRect);
  // The display lost what it showed of a part (window coordinates) of a top-level window.
  void Exposed(HWND top, const CRect& area);

  // The next window of the calling thread waiting to paint, as a WM_PAINT message.
  bool NextPaint(MSG* out);
  // The window in hwnd's tree that paints next (hwnd before its children), or null.
  HWND FindPaintTarget(HWND hwnd) const;
  // The visible children under `clientArea` (the parent's client coordinates), each in its own.
  void InvalidateChildren(const Window& parent, const gdi::Region& clientArea, bool erase);

private:
  void InvalidateTree(HWND hwnd, const gdi::Region& clientArea, bool erase, bool children);

  DesktopServices& d_;
};

}  // namespace ui
