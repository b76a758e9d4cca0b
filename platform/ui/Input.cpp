// Input routing: every backend feeds pointer and key events here in screen coordinates, and
// they go where a user's input goes: to an open menu, to the captured window, to the window
// under the pointer that does not answer HTTRANSPARENT, or to the focus. Windows disabled by a
// modal dialog get nothing.

#include <functional>

#include "platform/ui/Desktop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Wnd.h"

namespace ui {

// Codes of 256 and above read as not pressed instead of indexing past keys_.
bool Desktop::KeyDown(UINT vk) const { return vk < 256 && keys_[vk]; }

WPARAM Desktop::MouseKeys() const {
  WPARAM k = 0;
  if (keys_[VK_LBUTTON]) k |= MK_LBUTTON;
  if (keys_[VK_RBUTTON]) k |= MK_RBUTTON;
  if (keys_[VK_SHIFT]) k |= MK_SHIFT;
  if (keys_[VK_CONTROL]) k |= MK_CONTROL;
  return k;
}

// A window takes no input while it or its top-level window is disabled.
bool Desktop::IsInputBlocked(HWND hwnd) const {
  // Climbs through the parents and ends at the first window that is not a child, so the owner of a
  // top-level window is not asked. A handle Find does not know ends the loop at once and counts as
  // not blocked.
  for (Window* w = Find(hwnd); w; w = Find(w->IsChild() ? w->parent : nullptr)) {
    if (!w->Enabled()) return true;
  }
  return false;
}

// The list is complete before the first WM_NCHITTEST goes out, so a handler that changes the
// window tree cannot upset the walk. With child A above an overlapping sibling B in top-level T,
// and A1 inside A, the order is A1, A, B, T. The first window that does not answer HTTRANSPARENT
// wins and its code goes to *hit; without one the result is null and HTNOWHERE.
HWND Desktop::HitTest(CPoint screen, int* hit) {
  // Candidates in the order a click looks at them: the deepest, topmost window first, then
  // the siblings beneath it, then its parent.
  std::vector<HWND> order;
  std::function<void(HWND)> collect = [&](HWND h) {
    Window* w = Find(h);
    for (HWND c : w->children) {
      Window* cw = Find(c);
      // A hidden or disabled child is passed over with everything inside it, so the point falls to
      // a sibling beneath or to the parent.
      if (!cw->Visible() || !cw->Enabled()) continue;
      CRect r = WindowRectOnScreen(c);
      if (!r.PtInRect(screen)) continue;
      if (cw->shape && !cw->shape->Contains(screen.x - r.left, screen.y - r.top)) continue;
      collect(c);
    }
    order.push_back(h);
  };
  for (HWND top : TopLevels()) {
    Window* t = Find(top);
    if (!t || !t->Visible() || !t->rect.PtInRect(screen)) continue;
    if (t->shape && !t->shape->Contains(screen.x - t->rect.left, screen.y - t->rect.top)) continue;
    collect(top);
    // The search stays in this one top-level window: if all its candidates are transparent, the
    // windows behind it are not tried.
    break;
  }
  for (HWND h : order) {
    // A handler run for an earlier candidate may have destroyed this one.
    if (!IsWindow(h)) continue;
    int code = static_cast<int>(Send(h, WM_NCHITTEST, 0, LParamFromPoint(screen)));
    if (code == HTTRANSPARENT) continue;
    *hit = code;
    return h;
  }
  *hit = HTNOWHERE;
  return nullptr;
}

void Desktop::PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { (void)Post(hwnd, msg, wParam, lParam); }

void Desktop::UpdateHover(HWND under, int hit) {
  // Over a border or caption the pointer counts as having left, unless that window holds the
  // capture.
  if (hit != HTCLIENT && capture_ != under) under = nullptr;
  if (leaveTracked_ && leaveTracked_ != under) {
    HWND left = leaveTracked_;
    // Cleared before posting, so one tracking request yields one WM_MOUSELEAVE and the window must
    // ask again for the next.
    leaveTracked_ = nullptr;
    PostInput(left, WM_MOUSELEAVE, 0, 0);
  }
  hover_ = under;
}

void Desktop::RouteMouse(UINT clientMsg, UINT ncMsg, CPoint screen, WPARAM keys, HWND under, int hit) {
  HWND target = capture_ ? capture_ : under;
  // Capture turns every hit into a client hit, so the holder gets client coordinates even for
  // points outside it: screen x 280 with a client left edge of 300 arrives as -20.
  if (capture_) hit = HTCLIENT;
  if (!target || IsInputBlocked(target)) return;
  bool down = clientMsg == WM_LBUTTONDOWN || clientMsg == WM_RBUTTONDOWN || clientMsg == WM_MBUTTONDOWN;
  if (down) {
    HWND top = TopLevelOf(target);
    // Comes after the blocked check, so a press on a disabled window activates nothing, and before
    // the post, so the window learns of its activation ahead of the press.
    if (top != active_) Activate(top, true);
  }
  if (hit == HTCLIENT) {
    CRect client = ClientRectOnScreen(target);
    PostInput(target, clientMsg, keys, MAKELPARAM(screen.x - client.left, screen.y - client.top));
  } else if (ncMsg) {
    PostInput(target, ncMsg, static_cast<WPARAM>(hit), LParamFromPoint(screen));
  }
}

void Desktop::MouseMove(CPoint screen) {
  SetCursorPos(screen);
  MSG m;
  m.message = WM_MOUSEMOVE;
  m.wParam = MouseKeys();
  m.pt = screen;
  if (grab_ && grab_(m)) return;
  if (drag_.hwnd) {
    Window* w = Find(drag_.hwnd);
    if (w)
      SetWindowPos(drag_.hwnd, nullptr, screen.x - drag_.grab.x, screen.y - drag_.grab.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
    return;
  }
  int hit = HTNOWHERE;
  HWND under = HitTest(screen, &hit);
  UpdateHover(under, hit);
  RouteMouse(WM_MOUSEMOVE, WM_NCMOUSEMOVE, screen, MouseKeys(), under, hit);
}

void Desktop::MouseButton(MouseButtonId button, bool down, CPoint screen) {
  SetCursorPos(screen);
  UINT vk = button == MouseButtonId::Left ? VK_LBUTTON : button == MouseButtonId::Right ? VK_RBUTTON : UINT(0x04);
  // Recorded before grab_ can swallow the event, so the key state stays right while a grab is on.
  keys_[vk] = down;
  UINT msg, nc;
  switch (button) {
    case MouseButtonId::Left:
      msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      nc = down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP;
      break;
    case MouseButtonId::Right:
      msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      nc = down ? WM_NCRBUTTONDOWN : WM_NCRBUTTONUP;
      break;
    default:
      msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      nc = 0;
      break;
  }
  MSG m;
  m.message = msg;
  m.wParam = MouseKeys();
  m.pt = screen;
  if (grab_ && grab_(m)) return;
  if (drag_.hwnd) {
    // Other buttons are ignored during a drag, and the left release that ends it is swallowed too.
    if (!down && button == MouseButtonId::Left) drag_ = {};
    return;
  }
  int hit = HTNOWHERE;
  // With a capture the target is already known, so no window is asked for a hit code.
  HWND under = capture_ ? nullptr : HitTest(screen, &hit);
  RouteMouse(msg, nc, screen, MouseKeys(), under, hit);
}

void Desktop::BeginDrag(HWND topLevel, CPoint screen) {
  Window* w = Find(topLevel);
  // The left button must be down, because its release is what ends the drag in MouseButton.
  if (!w || !keys_[VK_LBUTTON]) return;
  drag_.hwnd = topLevel;
  // Keeps the pointer's offset inside the window: a grab at (130, 220) on a window at (100, 200)
  // stores (30, 20), and a move to (150, 240) then puts the window at (120, 220).
  drag_.grab = {screen.x - w->rect.left, screen.y - w->rect.top};
}

void Desktop::Key(UINT vk, bool down) {
  if (vk >= 256) return;
  // Has to be read before the next line overwrites the old state.
  bool repeat = keys_[vk] && down;
  keys_[vk] = down;
  bool alt = keys_[VK_MENU];
  // Alt is tested by vk as well, because on its own release keys_[VK_MENU] is already false. Ctrl
  // held with Alt makes the other keys ordinary ones again, except F10.
  bool system = vk == VK_MENU || vk == VK_F10 || (alt && !keys_[VK_CONTROL]);
  MSG m;
  m.message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  m.wParam = vk;
  LPARAM l = 1;
  if (alt) l |= 1 << 29;
  if (repeat) l |= 1 << 30;
  if (!down) l |= static_cast<LPARAM>(0xC0000000u);
  m.lParam = l;
  if (grab_ && grab_(m)) return;
  HWND target = focus_ ? focus_ : active_;
  if (!target || IsInputBlocked(target)) return;
  PostInput(target, m.message, m.wParam, m.lParam);
}

void Desktop::Char(char32_t character) {
  MSG m;
  m.message = WM_CHAR;
  m.wParam = character;
  m.lParam = 1;
  if (grab_ && grab_(m)) return;
  HWND target = focus_ ? focus_ : active_;
  if (!target || IsInputBlocked(target)) return;
  PostInput(target, WM_CHAR, character, 1);
}

HWND Desktop::SetCapture(HWND hwnd) {
  HWND old = capture_;
  capture_ = hwnd;
  // capture_ already names the new holder here, so a handler that looks at the capture sees the
  // final state.
  if (old && old != hwnd) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

bool Desktop::ReleaseCapture() {
  HWND old = capture_;
  capture_ = nullptr;
  if (old) Send(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND Desktop::SetFocus(HWND hwnd) {
  if (hwnd == focus_) return focus_;
  if (hwnd && !IsWindow(hwnd)) return nullptr;
  if (hwnd) {
    HWND top = TopLevelOf(hwnd);
    if (top != active_) Activate(top, false);
  }
  HWND old = focus_;
  focus_ = hwnd;
  if (old) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus elsewhere; then this window is not told it
  // has it.
  if (hwnd && focus_ == hwnd) Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND Desktop::SetActiveWindow(HWND hwnd) {
  HWND old = active_;
  Activate(TopLevelOf(hwnd), false);
  return old;
}

void Desktop::Activate(HWND top, bool byClick) {
  if (top == active_ || !IsWindow(top)) return;
  HWND old = active_;
  active_ = top;
  {
    // Covers the reordering alone and is released before the messages below, whose handlers may
    // call back into the desktop.
    std::lock_guard lock(mutex_);
    std::erase(topLevels_, top);
    // Popups that stay on top (menus, tips) keep their place above the new active window.
    auto it = topLevels_.begin();
    while (it != topLevels_.end()) {
      auto found = windows_.find(reinterpret_cast<std::uintptr_t>(*it));
      if (found == windows_.end() || !(found->second->exStyle & WS_EX_TOPMOST)) break;
      ++it;
    }
    // With a topmost menu M in front, activating B in the order M, A, B gives M, B, A.
    topLevels_.insert(it, top);
  }
  backend_->RaiseTopLevel(top);
  if (old && IsWindow(old)) Send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
  // Skipped when the old window's handler has activated something else in the meantime.
  if (active_ == top) Send(top, WM_ACTIVATE, byClick ? WA_CLICKACTIVE : WA_ACTIVE, reinterpret_cast<LPARAM>(old));
}

bool Desktop::TrackMouseEvent(const TRACKMOUSEEVENT& tme) {
  if (!(tme.dwFlags & TME_LEAVE) || !IsWindow(tme.hwndTrack)) return false;
  if (tme.dwFlags & TME_CANCEL) {
    if (leaveTracked_ == tme.hwndTrack) leaveTracked_ = nullptr;
    return true;
  }
  if (hover_ != tme.hwndTrack) {
    // The pointer is already elsewhere: the window hears so at once.
    PostInput(tme.hwndTrack, WM_MOUSELEAVE, 0, 0);
    return true;
  }
  leaveTracked_ = tme.hwndTrack;
  return true;
}

}  // namespace ui
