/*
 * Turns pointer and keyboard calls into XTest requests on the backend's X connection. Screen
 * points first go through the backend's scale to become device coordinates, and a pointer move
 * precedes button and wheel events so that they land at the given point. Each input ends in
 * Settle(), which syncs with the server and, unless pumping is off, has the sink handle what is
 * pending before the call returns.
 */
#include "platform/x11/XTestDriver.h"

#include "platform/x11/Connection.h"
// Connection.h first: the window layer's names come before Xlib's macros.

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/x11/Buttons.h"
#include "platform/x11/Session.h"

namespace x11 {

void XTestDriver::Settle() {
  backend_.Sync();
  if (!pump_) return;
  sink_.PumpPending();
  // Handling the first batch can itself send requests, whose events only a second round brings in.
  backend_.Sync();
  sink_.PumpPending();
}

void XTestDriver::MoveTo(CPoint screen) {
  const CPoint at = backend_.scale().ToDevice(screen);
  XTestFakeMotionEvent(backend_.display(), -1, at.x, at.y, CurrentTime);
  Settle();
}

void XTestDriver::Button(CPoint screen, ui::MouseButtonId button, bool down) {
  Display* dpy = backend_.display();
  const CPoint at = backend_.scale().ToDevice(screen);
  XTestFakeMotionEvent(dpy, -1, at.x, at.y, CurrentTime);
  XTestFakeButtonEvent(dpy, XButtonOf(button), down ? True : False, CurrentTime);
  Settle();
}

void XTestDriver::Press(CPoint screen, ui::MouseButtonId button) { Button(screen, button, true); }
void XTestDriver::Release(CPoint screen, ui::MouseButtonId button) { Button(screen, button, false); }

void XTestDriver::Wheel(CPoint screen, int notches, bool horizontal) {
  Display* dpy = backend_.display();
  const CPoint at = backend_.scale().ToDevice(screen);
  XTestFakeMotionEvent(dpy, -1, at.x, at.y, CurrentTime);
  unsigned button = XButtonOfNotch(horizontal, notches);
  // The sign has already gone into the choice of button, so only the size counts here: -3 gives
  // three press and release pairs, 0 just moves the pointer.
  for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
    XTestFakeButtonEvent(dpy, button, True, CurrentTime);
    XTestFakeButtonEvent(dpy, button, False, CurrentTime);
  }
  Settle();
}

void XTestDriver::Key(UINT vk, bool down) {
  Display* dpy = backend_.display();
  if (KeyCode code = KeyCodeOfVirtualKey(dpy, vk)) {
    XTestFakeKeyEvent(dpy, code, down ? True : False, CurrentTime);
  }
  Settle();
}

void XTestDriver::KeyDown(UINT vk) { Key(vk, true); }
void XTestDriver::KeyUp(UINT vk) { Key(vk, false); }

void XTestDriver::Type(const std::string& utf8) {
  Display* dpy = backend_.display();
  KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
  for (unsigned char c : utf8) {
    if (c >= 0x80) continue;  // the US keyboard types ASCII
    KeySym sym = c == '\n' ? XK_Return : c == '\t' ? XK_Tab : static_cast<KeySym>(c);
    KeyCode code = XKeysymToKeycode(dpy, sym);
    if (!code) continue;
    // Level 0 is the plain key and level 1 the shifted one: 'A' finds 'a' at level 0 and itself at
    // level 1, so Shift is held around it.
    bool shifted = XkbKeycodeToKeysym(dpy, code, 0, 0) != sym && XkbKeycodeToKeysym(dpy, code, 0, 1) == sym;
    if (shifted) XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
  }
  Settle();
}

}  // namespace x11
