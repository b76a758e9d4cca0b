#include "platform/x11/Session.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/input/KeyTable.h"
#include "platform/x11/KeyMap.h"
#include "platform/x11/XSupport.h"

namespace x11 {

namespace {

// Synthesised keys never repeat by themselves: whoever injects a held key repeats it as it
// chooses (a macro's long press, a key button's typematic repeat). The server would repeat a
// key held through XTest like a real one, so the key's own repeat is turned off while it is
// held here and turned back on when it is let go.
class XTestInjector final : public input::InputInjector {
public:
  XTestInjector(std::shared_ptr<SessionDisplay> session, ui::DisplayScale scale)
      : session_(std::move(session)), scale_(scale) {}
  ~XTestInjector() override {
    session_->With([&](Display* dpy) {
      if (!dpy) return;
      for (KeyCode code : repeatOff_) SetKeyRepeat(dpy, code, true);
      XFlush(dpy);
    });
  }

  void Key(std::uint16_t key, bool down) override {
    session_->With([&](Display* dpy) {
      if (!dpy) return;
      if (KeyCode code = KeyCodeOfKey(dpy, key)) {
        if (down && std::find(repeatOff_.begin(), repeatOff_.end(), code) == repeatOff_.end() &&
            KeyRepeats(dpy, code)) {
          SetKeyRepeat(dpy, code, false);
          repeatOff_.push_back(code);
        }
        XTestFakeKeyEvent(dpy, code, down ? True : False, CurrentTime);
        if (!down) {
          if (auto it = std::find(repeatOff_.begin(), repeatOff_.end(), code); it != repeatOff_.end()) {
            SetKeyRepeat(dpy, code, true);
            repeatOff_.erase(it);
          }
        }
        XFlush(dpy);
      }
    });
  }
  void Button(input::InjectedButton button, bool down) override {
    static constexpr unsigned kButtons[] = {1, 3, 2, 9, 8};  // left, right, middle, forward, back
    Press(kButtons[static_cast<int>(button)], down);
  }
  void Wheel(int notches, bool horizontal) override {
    unsigned button = horizontal ? (notches > 0 ? 7 : 6) : (notches > 0 ? 4 : 5);
    for (int i = 0; i < std::abs(notches); ++i) {
      Press(button, true);
      Press(button, false);
    }
  }
  void MoveCursor(int x, int y) override {
    session_->With([&](Display* dpy) {
      if (!dpy) return;
      const CPoint at = scale_.ToDevice(CPoint(x, y));
      XTestFakeMotionEvent(dpy, -1, at.x, at.y, CurrentTime);
      // In effect when this returns: a click that follows through another device (uinput)
      // lands at the new position.
      XSync(dpy, False);
    });
  }

private:
  static bool KeyRepeats(Display* dpy, KeyCode code) {
    XKeyboardState state;
    XGetKeyboardControl(dpy, &state);
    return state.global_auto_repeat == AutoRepeatModeOn && (state.auto_repeats[code / 8] & (1 << (code % 8)));
  }
  static void SetKeyRepeat(Display* dpy, KeyCode code, bool on) {
    XKeyboardControl control;
    control.key = code;
    control.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
    XChangeKeyboardControl(dpy, KBKey | KBAutoRepeatMode, &control);
  }

  void Press(unsigned button, bool down) {
    session_->With([&](Display* dpy) {
      if (!dpy) return;
      XTestFakeButtonEvent(dpy, button, down ? True : False, CurrentTime);
      XFlush(dpy);
    });
  }
  std::shared_ptr<SessionDisplay> session_;
  ui::DisplayScale scale_;
  std::vector<KeyCode> repeatOff_;  // keys held here whose repeat is turned off meanwhile
};

class XPointerDevice final : public pointer::PointerDevice {
public:
  XPointerDevice(std::shared_ptr<SessionDisplay> session, std::shared_ptr<std::atomic<int>> doubleClickMs)
      : session_(std::move(session)), doubleClickMs_(std::move(doubleClickMs)) {}

  void ApplyMotion(int speed, const pointer::MouseAcceleration& a) override {
    // X has one factor above one threshold. The factor is the speed (10 = as the device moves)
    // times 2 for the first acceleration level and 4 for the second, which starts at the
    // second threshold.
    int factor = a.level == 0 ? 1 : a.level == 1 ? 2 : 4;
    int threshold = a.level == 0 ? 0 : a.level == 1 ? a.threshold1 : std::max(a.threshold1, a.threshold2);
    int numerator = std::clamp(speed, 1, 20) * factor;
    session_->With([&](Display* dpy) {
      if (!dpy) return;
      XChangePointerControl(dpy, True, True, numerator, 10, std::max(0, threshold));
      XSync(dpy, False);  // in effect when this returns
    });
  }
  void ApplyButtonsSwapped(bool swapped) override {
    session_->With([&](Display* dpy) {
      if (!dpy) return;
      unsigned char map[256];
      int n = XGetPointerMapping(dpy, map, sizeof map);
      if (n < 3) return;
      map[0] = swapped ? 3 : 1;
      map[2] = swapped ? 1 : 3;
      // Busy while a button is held: try again shortly, a few times.
      for (int tries = 0; tries < 20 && XSetPointerMapping(dpy, map, n) == MappingBusy; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
      XSync(dpy, False);
    });
  }
  void ApplyDoubleClickTime(int ms) override { *doubleClickMs_ = ms; }
  void SettingChanged(pointer::PointerSetting) override {}  // other programs read the store

private:
  std::shared_ptr<SessionDisplay> session_;
  std::shared_ptr<std::atomic<int>> doubleClickMs_;
};

}  // namespace

std::shared_ptr<SessionDisplay> SessionDisplay::Open(std::string name) {
  return std::shared_ptr<SessionDisplay>(new SessionDisplay(std::move(name)));
}

SessionDisplay::~SessionDisplay() {
  if (dpy_) XCloseDisplay(dpy_);
}

namespace {

KeyCode KeyCodeOf(Display* dpy, unsigned vk, std::uint16_t key) {
  if (KeySym sym = KeySymOfVirtualKey(vk); sym != NoSymbol) {
    if (KeyCode code = XKeysymToKeycode(dpy, sym)) return code;
  }
  // The key itself: the kernel's numbers plus 8, as the evdev keymap has them.
  return key ? static_cast<KeyCode>(key + 8) : 0;
}

}  // namespace

KeyCode KeyCodeOfKey(Display* dpy, std::uint16_t key) {
  const std::uint16_t vk = input::VirtualKeyOfKey(key);
  return vk ? KeyCodeOf(dpy, vk, key) : 0;
}

KeyCode KeyCodeOfVirtualKey(Display* dpy, unsigned vk) {
  return KeyCodeOf(dpy, vk, input::KeyOfVirtualKey(static_cast<std::uint16_t>(vk)));
}

std::unique_ptr<input::InputInjector> MakeXTestInjector(std::shared_ptr<SessionDisplay> session,
                                                        ui::DisplayScale scale) {
  return std::make_unique<XTestInjector>(std::move(session), scale);
}

std::unique_ptr<pointer::PointerDevice> MakePointerDevice(std::shared_ptr<SessionDisplay> session,
                                                          std::shared_ptr<std::atomic<int>> doubleClickMs) {
  return std::make_unique<XPointerDevice>(std::move(session), std::move(doubleClickMs));
}

}  // namespace x11
