/*
 * Turns invalid areas kept on the windows into paint messages, and finished pixels into a call to
 * the backend. Invalidation adds to a window's region and passes it down to the children over it;
 * NextPaint and UpdateWindow then take the first window FindPaintTarget meets, and BeginPaint
 * moves the region out of the window into the clip of the DC. The clip itself comes from
 * VisibleWindowRegion, which climbs the parents. The pending state (invalid, erasePending,
 * framePending) lives in the Window records, so it has to be taken or cleared for painting to come
 * to rest.
 */
#include "platform/ui/PaintScheduler.h"

#include "platform/gdi/DC.h"
#include "platform/ui/DesktopServices.h"
#include "platform/ui/MessageQueue.h"

namespace ui {

namespace {

// Takes the region by value, so a window's stored shape is never moved itself.
gdi::Region Shift(gdi::Region r, CPoint d) {
  r.Offset(d.x, d.y);
  return r;
}

}  // namespace

// The window's area on its top-level surface, frame included, as far as its parents let it be
// seen; siblings above it are left out when it has WS_CLIPSIBLINGS.
gdi::Region PaintScheduler::VisibleWindowRegion(HWND hwnd) const {
  Window* w = d_.Tree().Find(hwnd);
  if (!w) return {};
  CPoint origin;  // window's top-left on the surface
  if (w->IsChild()) {
    CPoint pc = d_.Tree().ClientOriginOnSurface(w->parent);
    origin = {pc.x + w->rect.left, pc.y + w->rect.top};
  }
  gdi::Region area(CRect(origin, w->rect.Size()));
  if (w->shape) area = area.Intersect(Shift(*w->shape, origin));
  if (w->IsChild()) {
    Window* p = d_.Tree().Find(w->parent);
    CPoint pc = d_.Tree().ClientOriginOnSurface(w->parent);
    // The parent's own visible area, from its window coordinates to the surface.
    gdi::Region parentArea = VisibleWindowRegion(w->parent);
    // The client origin less the frame insets is the parent's window origin: a client origin of
    // (10, 30) with insets of 3 and 25 gives (7, 5).
    CPoint parentOrigin = {pc.x - p->FrameInsets().left, pc.y - p->FrameInsets().top};
    parentArea.Offset(parentOrigin.x, parentOrigin.y);
    // Keeps a child off its parent's frame, which the parent's window region still includes.
    parentArea = parentArea.Intersect(CRect(pc, p->ClientRect().Size()));
    area = area.Intersect(parentArea);
    if (w->style & WS_CLIPSIBLINGS) {
      for (HWND s : p->children) {
        // The children are listed from the top down, so the walk ends at the window itself: those
        // after it lie beneath and hide nothing.
        if (s == hwnd) break;
        Window* sw = d_.Tree().Find(s);
        if (!sw->Visible()) continue;
        gdi::Region sr(CRect(CPoint(pc.x + sw->rect.left, pc.y + sw->rect.top), sw->rect.Size()));
        if (sw->shape) sr = sr.Intersect(Shift(*sw->shape, {pc.x + sw->rect.left, pc.y + sw->rect.top}));
        area = area.Subtract(sr);
      }
    }
  } else if (w->surface) {
    area = area.Intersect(w->surface->LogicalBounds());
  }
  // Back to window coordinates, which the recursive call above counts on when it offsets the
  // parent's region.
  area.Offset(-origin.x, -origin.y);
  return area;
}

// Shifts the window region by the frame insets and cuts it to the client area. Children's
// rectangles are already in these coordinates, so they are subtracted as they are; hidden ones
// take nothing away.
gdi::Region PaintScheduler::VisibleClientRegion(HWND hwnd) const {
  Window* w = d_.Tree().Find(hwnd);
  if (!w) return {};
  CRect in = w->FrameInsets();
  gdi::Region area = VisibleWindowRegion(hwnd);
  area.Offset(-in.left, -in.top);
  area = area.Intersect(w->ClientRect());
  if (w->style & WS_CLIPCHILDREN) {
    for (HWND c : w->children) {
      Window* cw = d_.Tree().Find(c);
      if (!cw->Visible()) continue;
      gdi::Region cr(cw->rect);
      if (cw->shape) cr = cr.Intersect(Shift(*cw->shape, cw->rect.TopLeft()));
      area = area.Subtract(cr);
    }
  }
  return area;
}

// Origin and clip must use the same coordinates: both from the window's corner when wholeWindow is
// set, else both from the client corner. On false the DC has been left as it was.
bool PaintScheduler::BindDC(HWND hwnd, CDC& dc, bool wholeWindow) const {
  Window* w = d_.Tree().Find(hwnd);
  Window* top = d_.Tree().Find(d_.Tree().TopLevelOf(hwnd));
  if (!w || !top || !top->surface) return false;
  CPoint origin = d_.Tree().ClientOriginOnSurface(hwnd);
  gdi::Region clip;
  if (wholeWindow) {
    CRect in = w->FrameInsets();
    origin = {origin.x - in.left, origin.y - in.top};
    clip = VisibleWindowRegion(hwnd);
  } else {
    clip = VisibleClientRegion(hwnd);
  }
  dc.BindSurface(top->surface, origin);
  dc.SetDeviceClip(std::move(clip));
  return true;
}

// A hidden window or an empty area ends the walk here, for the whole subtree.
void PaintScheduler::InvalidateTree(HWND hwnd, const gdi::Region& area, bool erase, bool children) {
  Window* w = d_.Tree().Find(hwnd);
  if (!w || !w->Visible() || area.Empty()) return;
  w->invalid = w->invalid.Union(area);
  // An erase request sticks: a later invalidation without erase does not cancel it; only
  // BeginPaint or a full Validate does.
  w->erasePending = w->erasePending || erase;
  if (children) InvalidateChildren(*w, area, erase);
}

void PaintScheduler::InvalidateChildren(const Window& w, const gdi::Region& area, bool erase) {
  for (HWND c : w.children) {
    Window* cw = d_.Tree().Find(c);
    if (!cw->Visible()) continue;
    gdi::Region under = area.Intersect(cw->rect);
    if (under.Empty()) continue;
    CRect in = cw->FrameInsets();
    // A child with a frame repaints it whenever the area touches its rectangle, even if only the
    // client part was hit.
    if (!in.IsRectNull()) cw->framePending = true;
    // From the parent's client coordinates to the child's: with the child at left 20 and an inset
    // of 2, x = 30 becomes 8.
    under.Offset(-cw->rect.left - in.left, -cw->rect.top - in.top);
    // If only the frame was touched, the region is empty now and InvalidateTree returns at once;
    // framePending alone then brings the paint.
    InvalidateTree(c, under.Intersect(cw->ClientRect()), erase, !(cw->style & WS_CLIPCHILDREN));
  }
}

void PaintScheduler::Invalidate(HWND hwnd, const CRect* rect, bool erase) {
  Window* w = d_.Tree().Find(hwnd);
  if (!w) return;
  if (!d_.Tree().IsOwnerThread(hwnd)) {
    // The closure carries the rectangle by value, so the owner thread does not read through the
    // caller's pointer.
    std::optional<CRect> copy;
    if (rect) copy = *rect;
    d_.RunOnOwner(hwnd, [=, this] {
      Invalidate(hwnd, copy ? &*copy : nullptr, erase);
      return LRESULT(0);
    });
    return;
  }
  gdi::Region area(rect ? *rect : w->ClientRect());
  area = area.Intersect(w->ClientRect());
  // A transparent child repaints with what lies under it: that part of its parent (and of the
  // parent's parent, while they are transparent too) repaints first, then the children over it.
  Window* under = w;
  gdi::Region underArea = area;
  while ((under->exStyle & WS_EX_TRANSPARENT) && under->IsChild()) {
    Window* parent = d_.Tree().Find(under->parent);
    if (!parent) break;
    const CRect in = under->FrameInsets();
    // Into the parent's client coordinates: for a frameless child at (20, 10), the area (0, 0, 5,
    // 5) becomes (20, 10, 25, 15).
    underArea.Offset(under->rect.left + in.left, under->rect.top + in.top);
    underArea = underArea.Intersect(parent->ClientRect());
    under = parent;
  }
  if (under != w) InvalidateTree(under->hwnd, underArea, erase, !(under->style & WS_CLIPCHILDREN));
  // Needed even after the parent was invalidated, because a parent with WS_CLIPCHILDREN does not
  // pass the area on. Where it did, the union adds nothing twice.
  InvalidateTree(hwnd, area, erase, !(w->style & WS_CLIPCHILDREN));
  // The queue may be waiting; a paint is now due.
  w->queue->Wake();
}

void PaintScheduler::Validate(HWND hwnd, const CRect* rect) {
  Window* w = d_.Tree().Find(hwnd);
  if (!w) return;
  if (!rect) {
    w->invalid = {};
    w->erasePending = false;
  } else {
    // A partial validation keeps the erase request for what is still invalid.
    w->invalid = w->invalid.Subtract(gdi::Region(*rect));
  }
}

bool PaintScheduler::UpdateWindow(HWND hwnd) {
  Window* w = d_.Tree().Find(hwnd);
  if (!w) return false;
  if (!d_.Tree().IsOwnerThread(hwnd))
    return d_.RunOnOwner(hwnd, [=, this] { return LRESULT(UpdateWindow(hwnd)); }) != 0;
  // Parents first, so children draw over what their parent has just painted.
  for (int guard = 0; guard < 10000; ++guard) {
    // Searched afresh each round, as a handler may have invalidated, hidden or destroyed windows.
    HWND target = FindPaintTarget(hwnd);
    if (!target || !d_.Tree().IsVisible(target)) break;
    d_.Send(target, WM_PAINT, 0, 0);
    // The handler may have destroyed the window, so the earlier lookup cannot be reused. Without
    // the clearing below, the same target would come up again until the guard runs out.
    Window* t = d_.Tree().Find(target);
    if (t && (!t->invalid.Empty() || t->framePending)) {
      // A handler that paints nothing still leaves its window validated.
      Validate(target, nullptr);
      t->framePending = false;
    }
  }
  return true;
}

// The flags act in a fixed order: frame, invalidate, validate, then paint at once. RDW_NOERASE
// wins over RDW_ERASE, and RDW_ERASENOW does the same full update as RDW_UPDATENOW.
bool PaintScheduler::RedrawWindow(HWND hwnd, const CRect* rect, UINT flags) {
  Window* w = d_.Tree().Find(hwnd);
  if (!w) return false;
  if (flags & RDW_FRAME) w->framePending = true;
  if (flags & RDW_INVALIDATE) {
    gdi::Region area(rect ? *rect : w->ClientRect());
    area = area.Intersect(w->ClientRect());
    bool children = (flags & RDW_ALLCHILDREN) || !(w->style & WS_CLIPCHILDREN);
    InvalidateTree(hwnd, area, (flags & RDW_ERASE) && !(flags & RDW_NOERASE), children);
  }
  if (flags & RDW_VALIDATE) Validate(hwnd, rect);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
  return true;
}

CRect PaintScheduler::BeginPaint(HWND hwnd, CDC& dc, bool* erased) {
  Window* w = d_.Tree().Find(hwnd);
  if (erased) *erased = false;
  if (!w) return {};
  if (w->framePending) {
    // Cleared before the send, so a frame request made while WM_NCPAINT is handled is not wiped
    // out here.
    w->framePending = false;
    if (!w->FrameInsets().IsRectNull()) d_.Send(hwnd, WM_NCPAINT, 0, 0);
  }
  // Read after the frame was painted, so an area the WM_NCPAINT handler invalidated is included.
  gdi::Region area = w->invalid.Intersect(w->ClientRect());
  // Emptied before any client painting, so what is invalidated from here on starts a new area
  // instead of being lost with this one.
  w->invalid = {};
  bool erase = w->erasePending;
  w->erasePending = false;
  // Painting without WS_CLIPCHILDREN covers the children there: they paint again afterwards,
  // even those that painted since the area became invalid.
  if (!(w->style & WS_CLIPCHILDREN)) InvalidateChildren(*w, area, erase);
  BindDC(hwnd, dc, false);
  // BindDC allows the whole visible client area; this narrows it to the part being painted.
  gdi::Region clip = VisibleClientRegion(hwnd).Intersect(area);
  dc.SetDeviceClip(clip);
  // A paint that is due only for the frame has an empty area and sends no WM_ERASEBKGND.
  if (erase && !area.Empty()) {
    bool done = d_.Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0) != 0;
    if (erased) *erased = done;
  }
  // One rectangle around the whole area: parts (0, 0, 10, 10) and (50, 50, 60, 60) give (0, 0, 60,
  // 60), while the clip still keeps the gap between them untouched.
  return area.Bounds();
}

void PaintScheduler::EndPaint(HWND hwnd, const CRect& painted) { Present(hwnd, painted); }

// Moves the rectangle to surface coordinates and cuts it to the surface. Nothing is shown if it is
// empty or the top-level window is hidden or has no surface.
void PaintScheduler::Present(HWND hwnd, const CRect& clientRect) {
  Window* top = d_.Tree().Find(d_.Tree().TopLevelOf(hwnd));
  Window* w = d_.Tree().Find(hwnd);
  if (!w || !top || !top->surface || clientRect.IsRectEmpty()) return;
  CPoint origin = d_.Tree().ClientOriginOnSurface(hwnd);
  CRect r = clientRect;
  r.OffsetRect(origin.x, origin.y);
  CRect clipped;
  if (!clipped.IntersectRect(r, top->surface->LogicalBounds())) return;
  if (!top->Visible()) return;
  HWND topHandle = top->hwnd;
  if (d_.IsEventThread()) {
    d_.GetBackend().Present(topHandle, *top->surface, clipped);
  } else {
    // The surface goes on changing on this thread: the event thread shows a copy.
    d_.TellBackend([topHandle, pixels = *top->surface, clipped](Backend& b) { b.Present(topHandle, pixels, clipped); });
  }
}

void PaintScheduler::Exposed(HWND top, const CRect& area) {
  Window* t = d_.Tree().Find(top);
  if (!t || t->IsChild() || !t->surface || !t->Visible()) return;
  // The surface still holds every pixel: showing it again is enough, on the window's thread,
  // which alone draws on it.
  CRect in = t->FrameInsets();
  CRect client = area;
  // Present expects client coordinates, so the frame shows up as negative values: with insets of 3
  // and 25, the corner (0, 0) becomes (-3, -25).
  client.OffsetRect(-in.left, -in.top);
  d_.RunOnOwner(top, [this, top, client] {
    Present(top, client);
    return LRESULT(0);
  });
}

// Leaves the pending state alone, so the same window is reported again until that state is
// cleared. *out is written only when a window is found.
bool PaintScheduler::NextPaint(MSG* out) {
  auto q = CurrentQueue();
  for (HWND top : d_.Tree().TopLevels()) {
    Window* t = d_.Tree().Find(top);
    if (!t || t->queue != q || !t->Visible()) continue;
    if (HWND h = FindPaintTarget(top)) {
      *out = MSG{};
      out->hwnd = h;
      out->message = WM_PAINT;
      return true;
    }
  }
  return false;
}

// Depth first, the window before its children; a hidden window rules out its whole subtree.
HWND PaintScheduler::FindPaintTarget(HWND hwnd) const {
  Window* w = d_.Tree().Find(hwnd);
  if (!w || !w->Visible()) return nullptr;
  if (!w->invalid.Empty() || w->framePending) return hwnd;
  for (HWND c : w->children) {
    if (HWND h = FindPaintTarget(c)) return h;
  }
  return nullptr;
}

}  // namespace ui
