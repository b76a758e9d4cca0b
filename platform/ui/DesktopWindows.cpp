// The life of windows and the changes to them: creation, binding to their objects and
// destruction; position, size and stacking, showing and hiding, enabling, text and shape. Each
// runs on the window's thread and tells the backend what concerns a top-level window.

#include <algorithm>

#include "platform/ui/Desktop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Wnd.h"

namespace ui {

namespace {

// Menus and tooltips: placed by the program, never managed by the window manager.
bool IsPopupRole(DWORD style, DWORD exStyle) { return (style & WS_POPUP) && (exStyle & WS_EX_TOOLWINDOW); }

}  // namespace

// Wnd.h is included here so that CWnd is a complete type and delete can run its destructor.
void Window::ObjectDeleter::operator()(CWnd* object) const { delete object; }

// Registers the record and its handle first, then lets the object accept or refuse through
// WM_NCCREATE and WM_CREATE. A child needs a parent made on the calling thread; a top-level window
// may have no parent, or an owner on another thread. Returns null when refused.
HWND Desktop::CreateWindowFor(CWnd* object, const CREATESTRUCT& cs, std::unique_ptr<ClassProc> classProc) {
  Window* parent = tree_.Find(cs.hwndParent);
  bool child = (cs.style & WS_CHILD) != 0;
  if (child && !parent) return nullptr;
  if (parent && !tree_.IsOwnerThread(parent->hwnd) && child) return nullptr;

  auto w = std::make_unique<Window>();
  // Without an object from the caller, the record makes a plain CWnd and owns it, so the two are
  // freed together.
  if (!object) {
    w->ownedObject = Window::OwnedObject(new CWnd());
    object = w->ownedObject.get();
  }
  w->object = object;
  w->className = cs.className;
  w->classProc = classProc ? std::move(classProc) : MakeBuiltinClassProc(cs.className);
  w->queue = CurrentQueue();
  // Visibility is held back until the end: were the bit set now, ShowWindow would see no change
  // and skip WM_SHOWWINDOW and the backend.
  w->style = cs.style & ~WS_VISIBLE;
  w->exStyle = cs.dwExStyle;
  w->id = child ? cs.id : 0;
  w->text = cs.name;
  w->rect = cs.rect;
  w->framePending = true;
  if (child) {
    w->parent = parent->hwnd;
  } else if (parent) {
    // An owner is stored as a top-level handle even when the caller names a control inside it;
    // DestroyWindow finds owned windows by comparing this field with the handle being destroyed.
    w->owner = tree_.TopLevelOf(parent->hwnd);
  }
  if (!child) w->surface = MakeSurface(cs.rect.Size());

  Window* raw = w.get();
  HWND hwnd = tree_.Add(std::move(w));
  // The handle must be in place before the creation messages, whose handlers may already use the
  // object's window.
  object->m_hWnd = hwnd;
  if (!child) {
    TopLevelDesc desc{raw->rect, raw->style,    raw->exStyle, raw->owner, IsPopupRole(raw->style, raw->exStyle),
                      raw->text, raw->className};
    TellBackend([hwnd, desc](Backend& b) { b.CreateTopLevel(hwnd, desc); });
    RestackBackend();
  }

  // The handlers get a writable copy; what they change in it does not reach the record, which was
  // filled from cs.
  CREATESTRUCT copy = cs;
  // WM_NCCREATE refuses with 0 and WM_CREATE with -1; after the first refusal the second message
  // is not sent.
  if (Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&copy)) == 0 ||
      Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&copy)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (cs.style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

// Hands a live window to another object. An old object owned by the record is kept in dropped
// until the tree points to the new one, and dies on return; one owned elsewhere only loses its
// handle.
bool Desktop::Rebind(HWND hwnd, CWnd* object) {
  Window* w = tree_.Find(hwnd);
  if (!w || !object) return false;
  Window::OwnedObject dropped;
  if (w->ownedObject && w->ownedObject.get() != object) dropped = std::move(w->ownedObject);
  if (w->object && w->object != object && !dropped) w->object->m_hWnd = nullptr;
  tree_.SetObject(*w, object);
  object->m_hWnd = hwnd;
  if (dropped) dropped->m_hWnd = nullptr;
  return true;
}

// Runs on the owner's thread, taking owned windows first and then the window with its children.
// True means the window is gone or already on its way out.
bool Desktop::DestroyWindow(HWND hwnd) {
  Window* w = tree_.Find(hwnd);
  if (!w) return false;
  if (!tree_.IsOwnerThread(hwnd)) {
    // The thread that made it has ended: nobody can run its messages any more.
    if (w->queue->Closed()) {
      ForgetTree(hwnd);
      return true;
    }
    return RunOnOwner(hwnd, [this, hwnd] { return LRESULT(DestroyWindow(hwnd)); }) != 0;
  }
  // A handler of WM_DESTROY may call this again for the same window; the outer call finishes the
  // work.
  if (w->destroying) return true;

  // Windows it owns (dialogs, popups) go first, as they cannot outlive it.
  for (HWND top : tree_.TopLevels()) {
    Window* t = tree_.Find(top);
    if (t && t->owner == hwnd) DestroyWindow(top);
  }
  // Visibility, place and parent are read now, because the record leaves the tree in DestroyTree
  // and the parent must still redraw the uncovered area.
  bool wasVisible = tree_.IsVisible(hwnd);
  CRect oldRect = w->rect;
  HWND parent = w->parent;
  if (!w->IsChild() && w->Visible()) {
    w->style &= ~WS_VISIBLE;
    TellBackend([hwnd](Backend& b) { b.ShowTopLevel(hwnd, false); });
  }
  DestroyTree(hwnd);
  if (parent && wasVisible) paint_.Invalidate(parent, &oldRect, true);
  if (input_.Active() == nullptr) {
    // Give activation back to the next visible top-level of this thread.
    for (HWND top : tree_.TopLevels()) {
      Window* t = tree_.Find(top);
      // Menus and tooltips are passed over, as are windows of other threads, whose queue differs.
      if (t && t->Visible() && t->Enabled() && t->queue == CurrentQueue() && !IsPopupRole(t->style, t->exStyle)) {
        input_.Activate(top, false);
        break;
      }
    }
  }
  return true;
}

// Gives the record to the caller, who decides how long it lives: ForgetTree frees it at once,
// DestroyTree buries it.
std::unique_ptr<Window> Desktop::Unlink(Window& w) {
  HWND hwnd = w.hwnd;
  if (!w.IsChild()) TellBackend([hwnd](Backend& b) { b.DestroyTopLevel(hwnd); });
  return tree_.Remove(hwnd);
}

// Removes a window and its children without sending any message, for a thread that can no longer
// answer. Children go first, from a copy of the list.
void Desktop::ForgetTree(HWND hwnd) {
  Window* w = tree_.Find(hwnd);
  if (!w) return;
  for (HWND c : std::vector<HWND>(w->children)) ForgetTree(c);
  std::unique_ptr<Window> record = Unlink(*w);
  if (record->object && record->object->m_hWnd == hwnd) record->object->m_hWnd = nullptr;
}

// For a dialog with one button the order is WM_DESTROY to the dialog, WM_DESTROY and WM_NCDESTROY
// to the button, then WM_NCDESTROY to the dialog. The window can still be found by its handle
// until its own WM_NCDESTROY returns.
void Desktop::DestroyTree(HWND hwnd) {
  Window* w = tree_.Find(hwnd);
  if (!w) return;
  w->destroying = true;
  Send(hwnd, WM_DESTROY, 0, 0);
  // Copied after WM_DESTROY, so it reflects what that handler did to the children.
  std::vector<HWND> children = w->children;
  for (HWND c : children) DestroyTree(c);

  input_.Forget(hwnd);
  w->queue->KillTimers(hwnd);
  Send(hwnd, WM_NCDESTROY, 0, 0);

  std::unique_ptr<Window> record = Unlink(*w);
  CWnd* object = record->object;
  if (object && object->m_hWnd == hwnd) object->m_hWnd = nullptr;
  // Must be worked out before the record is moved away below.
  bool owned = record->ownedObject.get() == object;
  // The record may still be on the stack of the handler that destroyed it; it goes when the
  // handler has returned (see PeekMessage).
  tree_.Bury(std::move(record));
  // Comes last, since an override may delete the object. An object owned by the record is freed
  // with it and gets no such call.
  if (object && !owned) object->PostNcDestroy();
}

// Applies stacking, then position and size, then showing or hiding; the SWP_NO flags make it
// ignore the matching arguments.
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
    // Measured from the left edge after the move: x = 30 and cx = 50 give right = 80. A negative
    // size counts as 0.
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
    // The parent has to repaint the place the child is leaving.
    if (w->IsChild() && visible && !(flags & SWP_NOREDRAW)) paint_.Invalidate(w->parent, &old, true);
    w->rect = now;
    if (!w->IsChild()) {
      if (sized) {
        // Only a new size needs a new surface; a plain move keeps the pixels.
        w->surface = MakeSurface(now.Size());
      }
      TellBackend([hwnd, now](Backend& b) { b.MoveTopLevel(hwnd, now); });
    }
    // Sent once the record holds the new rectangle, so handlers that ask for it get the new one.
    WINDOWPOS pos{hwnd, now.left, now.top, now.Width(), now.Height(), flags};
    Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (visible && !(flags & SWP_NOREDRAW)) {
      w->framePending = true;
      paint_.Invalidate(hwnd, nullptr, true);
    }
  }
  // With both flags set the window is shown and then hidden, so it ends hidden.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return true;
}

// Returns whether the window was visible before, not whether the call worked. Every command but
// SW_HIDE shows it.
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
  // Goes out before the style bit changes, so a handler still sees the old state.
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
      // The walk climbs from the focused window through its parents, so focus in a nested control
      // counts too.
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
        // Hiding an active dialog hands activation back to its visible owner.
        if (w->owner && tree_.IsVisible(w->owner)) input_.Activate(w->owner, false);
      }
    }
  }
  return was;
}

// Returns whether the window was disabled before; a call that changes nothing sends no WM_ENABLE.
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
  // Unlike WM_SHOWWINDOW, this follows the change of the style bit.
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
  // WS_CAPTION is made of two bits, so a plain test would also match a window with just a border.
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
  // Captures from the record, because the parameter has been moved from.
  if (!w->IsChild()) TellBackend([hwnd, shape = w->shape](Backend& b) { b.SetTopLevelShape(hwnd, shape); });
  if (redraw && tree_.IsVisible(hwnd)) {
    if (w->IsChild()) {
      // A smaller shape uncovers parts of the parent, which must repaint them.
      CRect r = w->rect;
      paint_.Invalidate(w->parent, &r, true);
    }
    w->framePending = true;
    paint_.Invalidate(hwnd, nullptr, true);
  }
  return true;
}

}  // namespace ui
