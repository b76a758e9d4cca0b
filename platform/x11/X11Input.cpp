// Pointer buttons, the wheel and keys of the X server as the desktop's input: buttons 1-3
// the three buttons, 4/5 the wheel, 6/7 the horizontal wheel, 8/9 the two extra buttons;
// keys by the virtual key of their unshifted keysym, text from the input method.

#include "platform/x11/X11Backend.h"
// X11Backend.h first: the window layer's names come before Xlib's macros.

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "platform/sys/Utf8.h"
#include "platform/x11/KeyMap.h"

namespace x11 {

void X11Backend::HandleButton(const XButtonEvent& e, bool down) {
  lastUserTime_ = e.time;
  CPoint at(e.x_root, e.y_root);
  switch (e.button) {
    case Button1: desktop_->MouseButton(ui::MouseButtonId::Left, down, at); break;
    case Button2: desktop_->MouseButton(ui::MouseButtonId::Middle, down, at); break;
    case Button3: desktop_->MouseButton(ui::MouseButtonId::Right, down, at); break;
    case Button4:
    case Button5:
      if (down) desktop_->Wheel(e.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA, false, at);
      break;
    case 6:
    case 7:
      if (down) desktop_->Wheel(e.button == 7 ? WHEEL_DELTA : -WHEEL_DELTA, true, at);
      break;
    case 8: desktop_->MouseButton(ui::MouseButtonId::X1, down, at); break;
    case 9: desktop_->MouseButton(ui::MouseButtonId::X2, down, at); break;
    default: break;
  }
}

void X11Backend::HandleKey(XKeyEvent& e, bool down) {
  lastUserTime_ = e.time;
  // The key's own symbol, without Shift or Lock: the virtual key names the key, not the
  // character it types.
  KeySym base = XkbKeycodeToKeysym(dpy_, static_cast<KeyCode>(e.keycode), 0, 0);
  UINT vk = VirtualKeyOfKeySym(base);
  if (vk) desktop_->Key(vk, down);
  if (!down) return;
  char text[64];
  int n = 0;
  KeySym typed = NoSymbol;
  auto ic = ics_.find(e.window);
  if (ic != ics_.end()) {
    Status status;
    n = Xutf8LookupString(ic->second, &e, text, sizeof text, &typed, &status);
    if (status != XLookupChars && status != XLookupBoth) n = 0;
  } else {
    n = XLookupString(&e, text, sizeof text, &typed, nullptr);
    // Latin-1 from XLookupString: bytes are the code points.
    for (int i = 0; i < n; ++i) desktop_->Char(static_cast<unsigned char>(text[i]));
    return;
  }
  for (char32_t c : sys::DecodeUtf8(std::string_view(text, static_cast<size_t>(n)))) {
    if (c == 0x7F) continue;  // Delete is a key, not a character
    desktop_->Char(c);
  }
}

}  // namespace x11
