// Pointer buttons, the wheel and keys of the X server as the desktop's input: buttons as
// Buttons.h maps them; keys by the virtual key of their unshifted keysym, text from the input
// method.

#include "platform/x11/X11Backend.h"
// X11Backend.h first: the window layer's names come before Xlib's macros.

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "platform/sys/Utf8.h"
#include "platform/x11/Buttons.h"
#include "platform/x11/KeyMap.h"

namespace x11 {

void X11Backend::HandleButton(const XButtonEvent& e, bool down) {
  lastUserTime_ = e.time;
  const CPoint at = scale_.ToLogical(CPoint(e.x_root, e.y_root));
  std::optional<ButtonRole> role = RoleOfXButton(e.button);
  if (!role) return;
  if (role->button) {
    sink_->MouseButton(*role->button, down, at);
  } else if (down) {
    sink_->Wheel(role->notch * WHEEL_DELTA, role->horizontal, at);
  }
}

void X11Backend::HandleKey(XKeyEvent& e, bool down) {
  lastUserTime_ = e.time;
  // The key's own symbol, without Shift or Lock: the virtual key names the key, not the
  // character it types.
  KeySym base = XkbKeycodeToKeysym(dpy_, static_cast<KeyCode>(e.keycode), 0, 0);
  UINT vk = VirtualKeyOfKeySym(base);
  if (vk) sink_->Key(vk, down);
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
    for (int i = 0; i < n; ++i) sink_->Char(static_cast<unsigned char>(text[i]));
    return;
  }
  for (char32_t c : sys::DecodeUtf8(std::string_view(text, static_cast<size_t>(n)))) {
    if (c == 0x7F) continue;  // Delete is a key, not a character
    sink_->Char(c);
  }
}

}  // namespace x11
