// Changes to windows: position, size and stacking, showing and hiding, enabling, text and
// shape. Each runs on the window's thread and tells the backend what concerns a top-level
// window.

#include <algorithm>

#include "platform/ui/Desktop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Wnd.h"

namespace ui {

bool Desktop::SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = tree_.Find(hwnd);
  if (!w) return false;
  if (!tree_.IsOwnerThread(hwnd)) {
    return RunOnOwner(hwnd, [=, this] { return LRESULT(SetWindowPos(hwnd, insertAfter, x, y, cx, cy, flags)); }) != 0;
  }
  CRect old = w->rect;
  CRect now = old;
  if (!(flags & SWP_NOMOVE)) now.MoveToXY(x, y);
  if (!(flags & SWP_NOSIZE)) {
    now.right = now.left + std::max(0, cx);
    now.bottom = now.top + std::max(0, cy);
  }
  bool moved = now.TopLeft() != old.TopLeft();
  bool sized = now.Size() != old.Size();
  bool visible = tree_.IsVisible(hwnd);

  if (!(flags & SWP_NOZORDER)) {
    tree_.Place(hwnd, insertAfter);
    if (!w->IsChild()) RestackBackend();
    if (visible) paint_.Invalidate(hwnd, nullptr, true);
  }

  if (moved || sized) {
    if (w->IsChild() && visible && !(flags & SWP_NOREDRAW)) paint_.Invalidate(w->parent, &old, true);
    w->rect = now;
    if (!w->IsChild()) {
      if (sized) {
        auto surface = gdi::Surface::Create(std::max(1, now.Width()), std::max(1, now.Height()));
        w->surface = surface;
      }
      TellBackend([hwnd, now](Backend& b) { b.MoveTopLevel(hwnd, now); });
    }
    WINDOWPOS pos{hwnd, now.left, now.top, now.Width(), now.Height(), flags};
    Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (visible && !(flags & SWP_NOREDRAW)) {
      w->framePending = true;
      paint_.Invalidate(hwnd, nullptr, true);
    }
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return true;
}

bool Desktop::ShowWindow(HWND hwnd, int cmd) {
  Window* w = tree_.Find(hwnd);
  if (!w) return false;
  if (!tree_.IsOwnerThread(hwnd)) return RunOnOwner(hwnd, [=, this] { return LRESULT(ShowWindow(hwnd, cmd)); }) != 0;
  bool was = w->Visible();
  bool show = cmd != SW_HIDE;
  if (was == show) {
    if (show && !w->IsChild() && cmd != SW_SHOWNA) input_.Activate(hwnd, false);
    return was;
  }
  Send(hwnd, WM_SHOWWINDOW, show, 0);
  if (show) {
    w->style |= WS_VISIBLE;
    w->framePending = true;
    if (!w->IsChild()) TellBackend([hwnd](Backend& b) { b.ShowTopLevel(hwnd, true); });
    paint_.Invalidate(hwnd, nullptr, true);
    if (!w->IsChild() && cmd != SW_SHOWNA) input_.Activate(hwnd, false);
  } else {
    // Focus and capture do not stay in a hidden window.
    for (Window* f = tree_.Find(input_.Focus()); f; f = tree_.Find(f->parent)) {
      if (f->hwnd == hwnd) {
        input_.SetFocus(nullptr);
        break;
      }
    }
    if (input_.Capture() == hwnd) input_.ReleaseCapture();
    w->style &= ~WS_VISIBLE;
    if (w->IsChild()) {
      CRect r = w->rect;
      paint_.Invalidate(w->parent, &r, true);
    } else {
      TellBackend([hwnd](Backend& b) { b.ShowTopLevel(hwnd, false); });
      if (input_.Active() == hwnd) {
        input_.Deactivate();
        if (w->owner && tree_.IsVisible(w->owner)) input_.Activate(w->owner, false);
      }
    }
  }
  return was;
}

bool Desktop::EnableWindow(HWND hwnd, bool enable) {
  Window* w = tree_.Find(hwnd);
  if (!w) return false;
  if (!tree_.IsOwnerThread(hwnd))
    return RunOnOwner(hwnd, [=, this] { return LRESULT(EnableWindow(hwnd, enable)); }) != 0;
  bool wasDisabled = !w->Enabled();
  if (wasDisabled == !enable) return wasDisabled;
  if (!enable) {
    for (Window* f = tree_.Find(input_.Focus()); f; f = tree_.Find(f->parent)) {
      if (f->hwnd == hwnd) {
        input_.SetFocus(nullptr);
        break;
      }
    }
    if (input_.Capture() == hwnd) input_.ReleaseCapture();
    w->style |= WS_DISABLED;
  } else {
    w->style &= ~WS_DISABLED;
  }
  Send(hwnd, WM_ENABLE, enable, 0);
  paint_.Invalidate(hwnd, nullptr, true);
  return wasDisabled;
}

bool Desktop::SetWindowText(HWND hwnd, const std::string& text) {
  Window* w = tree_.Find(hwnd);
  if (!w) return false;
  if (!tree_.IsOwnerThread(hwnd))
    return RunOnOwner(hwnd, [=, this] { return LRESULT(SetWindowText(hwnd, text)); }) != 0;
  w->text = text;
  if (!w->IsChild()) TellBackend([hwnd, text](Backend& b) { b.SetTopLevelTitle(hwnd, text); });
  if ((w->style & WS_CAPTION) == WS_CAPTION && w->Visible()) {
    w->framePending = true;
  }
  return true;
}

bool Desktop::SetWindowShape(HWND hwnd, std::optional<gdi::Region> shape, bool redraw) {
  Window* w = tree_.Find(hwnd);
  if (!w) return false;
  if (!tree_.IsOwnerThread(hwnd)) {
    return RunOnOwner(hwnd, [=, this] { return LRESULT(SetWindowShape(hwnd, shape, redraw)); }) != 0;
  }
  w->shape = std::move(shape);
  if (!w->IsChild()) TellBackend([hwnd, shape = w->shape](Backend& b) { b.SetTopLevelShape(hwnd, shape); });
  if (redraw && tree_.IsVisible(hwnd)) {
    if (w->IsChild()) {
      CRect r = w->rect;
      paint_.Invalidate(w->parent, &r, true);
    }
    w->framePending = true;
    paint_.Invalidate(hwnd, nullptr, true);
  }
  return true;
}

}  // namespace ui
