/*
 * Turns raw pointer, wheel and key events into window messages and keeps the state that decides
 * who gets them: held keys, capture, focus, active window, hover and a running move drag. An event
 * first updates the key or cursor state it concerns, then is offered to grab_, which can swallow
 * it; a move drag comes next for pointer moves and buttons. What is left goes to the capture
 * holder or the hit-tested window, while wheel and keyboard go to the focus or else the active
 * window. Input is posted, but notices of changed capture, focus and activation are sent directly,
 * so their handlers can re-enter this code; state is therefore set before sending and checked
 * again afterwards where it matters.
 */
#include "platform/ui/InputRouter.h"

#include <functional>
#include <vector>

#include "platform/ui/DesktopServices.h"
#include "platform/ui/MessageQueue.h"

namespace ui {

namespace {

// The shape is in window coordinates, so the point is shifted by the window's screen corner; a
// window without a shape fills its whole rectangle.
bool ShapeContains(const Window& w, const CRect& r, CPoint screen) {
  return !w.shape || w.shape->Contains(screen.x - r.left, screen.y - r.top);
}

// The middle and X buttons have 0 for the non-client messages, which makes RouteMouse drop them
// outside a client area.
struct ButtonMessages {
  UINT vk;
  UINT down, up, ncDown, ncUp;
  WPARAM wParamHigh;  // the X button's number, in the high word
};

ButtonMessages MessagesOf(MouseButtonId button) {
  switch (button) {
    case MouseButtonId::Left: return {VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, 0};
    case MouseButtonId::Right: return {VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_NCRBUTTONDOWN, WM_NCRBUTTONUP, 0};
    case MouseButtonId::Middle: return {VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, 0, 0, 0};
    case MouseButtonId::X1: return {VK_XBUTTON1, WM_XBUTTONDOWN, WM_XBUTTONUP, 0, 0, WPARAM(XBUTTON1) << 16};
    case MouseButtonId::X2: return {VK_XBUTTON2, WM_XBUTTONDOWN, WM_XBUTTONUP, 0, 0, WPARAM(XBUTTON2) << 16};
  }
  return {};
}

}  // namespace

WPARAM InputRouter::MouseKeys() const {
  WPARAM k = 0;
  if (keys_[VK_LBUTTON]) k |= MK_LBUTTON;
  if (keys_[VK_RBUTTON]) k |= MK_RBUTTON;
  if (keys_[VK_MBUTTON]) k |= MK_MBUTTON;
  if (keys_[VK_XBUTTON1]) k |= MK_XBUTTON1;
  if (keys_[VK_XBUTTON2]) k |= MK_XBUTTON2;
  if (keys_[VK_SHIFT]) k |= MK_SHIFT;
  if (keys_[VK_CONTROL]) k |= MK_CONTROL;
  return k;
}

// A window takes no input while it or its top-level window is disabled.
bool InputRouter::IsInputBlocked(HWND hwnd) const {
  // The parent is followed for child windows alone, so the climb stops after the top-level window
  // and leaves its owner out.
  for (Window* w = d_.Tree().Find(hwnd); w; w = d_.Tree().Find(w->IsChild() ? w->parent : nullptr)) {
    if (!w->Enabled()) return true;
  }
  return false;
}

// Collecting comes first and asking second, since a WM_NCHITTEST handler may destroy windows; each
// handle is checked again before it is asked. A disabled child is left out, but a disabled
// top-level window can still be returned, and RouteMouse then drops the input.
HWND InputRouter::HitTest(CPoint screen, int* hit) {
  // Candidates in the order a click looks at them: the deepest, topmost window first, then
  // the siblings beneath it, then its parent.
  std::vector<HWND> order;
  std::function<void(HWND)> collect = [&](HWND h) {
    Window* w = d_.Tree().Find(h);
    for (HWND c : w->children) {
      Window* cw = d_.Tree().Find(c);
      if (!cw->Visible() || !cw->Enabled()) continue;
      CRect r = d_.Tree().WindowRectOnScreen(c);
      if (!r.PtInRect(screen) || !ShapeContains(*cw, r, screen)) continue;
      collect(c);
    }
    order.push_back(h);
  };
  if (HWND top = d_.Tree().TopLevelAt(screen)) collect(top);
  for (HWND h : order) {
    if (!d_.IsWindow(h)) continue;
    int code = static_cast<int>(d_.Send(h, WM_NCHITTEST, 0, LParamFromPoint(screen)));
    if (code == HTTRANSPARENT) continue;
    *hit = code;
    return h;
  }
  *hit = HTNOWHERE;
  return nullptr;
}

void InputRouter::PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Input for a window gone meanwhile, or past a full queue, is lost as a dropped event would be.
  (void)d_.Post(hwnd, msg, wParam, lParam);
}

void InputRouter::UpdateHover(HWND under, int hit) {
  // A non-client hit counts as leaving, unless the window under the pointer holds the capture.
  if (hit != HTCLIENT && capture_ != under) under = nullptr;
  if (leaveTracked_ && leaveTracked_ != under) {
    HWND left = leaveTracked_;
    leaveTracked_ = nullptr;
    PostInput(left, WM_MOUSELEAVE, 0, 0);
  }
  hover_ = under;
}

// The button state is merged with wParamHigh, so an X1 press with nothing else held gives
// MK_XBUTTON1 in the low word and XBUTTON1 in the high word.
void InputRouter::RouteMouse(UINT clientMsg, UINT ncMsg, CPoint screen, WPARAM wParamHigh, HWND under, int hit) {
  HWND target = capture_ ? capture_ : under;
  if (capture_) hit = HTCLIENT;
  if (!target || IsInputBlocked(target)) return;
  bool down = clientMsg == WM_LBUTTONDOWN || clientMsg == WM_RBUTTONDOWN || clientMsg == WM_MBUTTONDOWN ||
              clientMsg == WM_XBUTTONDOWN;
  if (down) {
    HWND top = d_.Tree().TopLevelOf(target);
    if (top != active_) Activate(top, true);
  }
  if (hit == HTCLIENT) {
    // Read after Activate, whose handlers may have moved the window.
    CRect client = d_.Tree().ClientRectOnScreen(target);
    PostInput(target, clientMsg, MouseKeys() | wParamHigh, MAKELPARAM(screen.x - client.left, screen.y - client.top));
  } else if (ncMsg) {
    PostInput(target, ncMsg, static_cast<WPARAM>(hit), LParamFromPoint(screen));
  }
}

void InputRouter::MouseMove(CPoint screen) {
  SetCursor(screen);
  MSG m;
  m.message = WM_MOUSEMOVE;
  m.wParam = MouseKeys();
  m.pt = screen;
  if (grab_ && grab_(m)) return;
  if (drag_.hwnd) {
    // During a drag the move repositions the window and is posted to nobody. SWP_NOACTIVATE leaves
    // the activation as it is.
    if (d_.IsWindow(drag_.hwnd))
      d_.SetWindowPos(drag_.hwnd, nullptr, screen.x - drag_.grab.x, screen.y - drag_.grab.y, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  int hit = HTNOWHERE;
  // Done even under capture, because UpdateHover needs the window really under the pointer;
  // RouteMouse then prefers the capture holder.
  HWND under = HitTest(screen, &hit);
  UpdateHover(under, hit);
  RouteMouse(WM_MOUSEMOVE, WM_NCMOUSEMOVE, screen, 0, under, hit);
}

void InputRouter::MouseButton(MouseButtonId button, bool down, CPoint screen) {
  SetCursor(screen);
  ButtonMessages b = MessagesOf(button);
  // Set before MouseKeys is read, so a press includes its own button in wParam and a release does
  // not.
  keys_[b.vk] = down;
  MSG m;
  m.message = down ? b.down : b.up;
  m.wParam = MouseKeys() | b.wParamHigh;
  m.pt = screen;
  if (grab_ && grab_(m)) return;
  if (drag_.hwnd) {
    if (!down && button == MouseButtonId::Left) {
      drag_ = {};
      // Gives back the pointer grab that StartMoveDrag asked for.
      d_.TellBackend([](Backend& b) { b.GrabPointer(nullptr, false); });
    }
    return;
  }
  int hit = HTNOWHERE;
  HWND under = capture_ ? nullptr : HitTest(screen, &hit);
  RouteMouse(m.message, down ? b.ncDown : b.ncUp, screen, b.wParamHigh, under, hit);
}

void InputRouter::Wheel(int delta, bool horizontal, CPoint screen) {
  SetCursor(screen);
  MSG m;
  m.message = horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
  // Keys go in the low word and the signed delta in the high word: 120 with Ctrl held gives
  // 0x00780008, and -120 puts 0xFF88 in the high word.
  m.wParam = MAKEWPARAM(static_cast<int>(MouseKeys()), delta);
  m.lParam = LParamFromPoint(screen);
  m.pt = screen;
  if (grab_ && grab_(m)) return;
  // The wheel turns what has the focus, as the keyboard does.
  HWND target = focus_ ? focus_ : active_;
  if (!target || IsInputBlocked(target)) return;
  PostInput(target, m.message, m.wParam, m.lParam);
}

void InputRouter::StartMoveDrag(HWND top, CPoint screen) {
  Window* w = d_.Tree().Find(top);
  // Without the left button down there would be no release to end the drag and the grab.
  if (!w || !keys_[VK_LBUTTON]) return;
  drag_.hwnd = top;
  drag_.grab = {screen.x - w->rect.left, screen.y - w->rect.top};
  d_.TellBackend([top](Backend& b) { b.GrabPointer(top, false); });
}

void InputRouter::Key(UINT vk, bool down) {
  if (vk >= 256) return;
  bool repeat = keys_[vk] && down;
  keys_[vk] = down;
  bool alt = keys_[VK_MENU];
  // Releasing Alt still gives WM_SYSKEYUP although keys_[VK_MENU] is false by now, thanks to the
  // test on vk.
  bool system = vk == VK_MENU || vk == VK_F10 || (alt && !keys_[VK_CONTROL]);
  MSG m;
  m.message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  m.wParam = vk;
  // Repeat count 1, then bit 29 for Alt, bit 30 for a key that was already down and bit 31 for a
  // release. A held key repeating without Alt gives 0x40000001, its release 0xC0000001.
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

void InputRouter::Char(char32_t character) {
  MSG m;
  // With Alt (and not Ctrl) held, a typed character is a system character, as for the keys.
  m.message = keys_[VK_MENU] && !keys_[VK_CONTROL] ? WM_SYSCHAR : WM_CHAR;
  m.wParam = character;
  m.lParam = 1;
  if (grab_ && grab_(m)) return;
  HWND target = focus_ ? focus_ : active_;
  if (!target || IsInputBlocked(target)) return;
  PostInput(target, m.message, character, 1);
}

void InputRouter::PointerLeft() {
  if (drag_.hwnd || capture_) return;  // the window still follows the pointer
  UpdateHover(nullptr, HTNOWHERE);
}

// Clears the held state without posting a button-up, so later messages no longer report the
// button.
void InputRouter::ForgetButton(MouseButtonId button) { keys_[MessagesOf(button).vk] = false; }

HWND InputRouter::SetCapture(HWND hwnd) {
  HWND old = capture_;
  capture_ = hwnd;
  // A null hwnd passes a null window, which ends the grab.
  d_.TellBackend([top = hwnd ? d_.Tree().TopLevelOf(hwnd) : nullptr](Backend& b) { b.GrabPointer(top, false); });
  if (old && old != hwnd) d_.Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

bool InputRouter::ReleaseCapture() {
  HWND old = capture_;
  capture_ = nullptr;
  if (old) d_.TellBackend([](Backend& b) { b.GrabPointer(nullptr, false); });
  if (old) d_.Send(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND InputRouter::SetFocus(HWND hwnd) {
  if (hwnd == focus_) return focus_;
  if (hwnd && !d_.IsWindow(hwnd)) return nullptr;
  if (hwnd) {
    // Activation comes first, and old is read after it, because a WM_ACTIVATE handler may itself
    // move the focus.
    HWND top = d_.Tree().TopLevelOf(hwnd);
    if (top != active_) Activate(top, false);
  }
  HWND old = focus_;
  focus_ = hwnd;
  if (old) d_.Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && focus_ == hwnd) d_.Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

void InputRouter::Activate(HWND top, bool byClick, bool fromDisplay) {
  if (top == active_ || !d_.IsWindow(top)) return;
  HWND old = active_;
  active_ = top;
  d_.Tree().RaiseBelowTopmost(top);
  d_.RestackBackend();
  // When the display made the change itself, asking it for the activation again is left out.
  if (!fromDisplay) d_.TellBackend([top](Backend& b) { b.RequestActivation(top); });
  if (old && d_.IsWindow(old)) d_.Send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
  if (active_ == top) d_.Send(top, WM_ACTIVATE, byClick ? WA_CLICKACTIVE : WA_ACTIVE, reinterpret_cast<LPARAM>(old));
}

// No successor is named in the message. focus_ stays as it is, and a later Activate of the same
// window works because active_ is null.
void InputRouter::Deactivate() {
  HWND old = active_;
  if (!old) return;
  active_ = nullptr;
  if (d_.IsWindow(old)) d_.Send(old, WM_ACTIVATE, WA_INACTIVE, 0);
}

void InputRouter::Forget(HWND hwnd) {
  // Goes first because it sends a message, and its handler could set the focus back to this
  // window; the lines below then still clear it.
  if (capture_ == hwnd) ReleaseCapture();
  if (focus_ == hwnd) focus_ = nullptr;
  if (active_ == hwnd) active_ = nullptr;
  if (hover_ == hwnd) hover_ = nullptr;
  if (leaveTracked_ == hwnd) leaveTracked_ = nullptr;
  if (drag_.hwnd == hwnd) drag_ = {};
}

bool InputRouter::TrackMouseEvent(const TRACKMOUSEEVENT& tme) {
  if (!(tme.dwFlags & TME_LEAVE) || !d_.IsWindow(tme.hwndTrack)) return false;
  // TME_CANCEL works together with TME_LEAVE and drops the request if it belongs to this window;
  // otherwise nothing changes, and the result is still true.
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
