#pragma once
// What the backend does for the whole session rather than for its windows: injecting input
// through XTest and the live pointer settings. Both are called from threads other than the
// event thread (the macro thread injects), so they share a connection of their own, one
// call at a time.

#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/input/InputInjector.h"
#include "platform/pointer/PointerDevice.h"
#include "platform/ui/DisplayScale.h"
#include "platform/x11/XSupport.h"

namespace x11 {

class SessionDisplay {
public:
  // Opened on first use; a display that cannot be opened makes every call do nothing.
  static std::shared_ptr<SessionDisplay> Open(std::string name);
  ~SessionDisplay();

  // Runs fn with the connection (null when there is none), one caller at a time.
  template <typename Fn>
  void With(Fn&& fn) {
    std::lock_guard lock(mutex_);
    if (!opened_) {
      opened_ = true;
      dpy_ = XOpenDisplay(name_.c_str());
      if (dpy_) WatchForLoss(dpy_, &lost_);
    }
    fn(dpy_);
    // No one reads this connection's events (the server tells every client of mapping
    // changes, ours too): the ones a reply brought in are dropped so they do not pile up.
    if (dpy_) {
      XEvent e;
      while (XQLength(dpy_) > 0) XNextEvent(dpy_, &e);
    }
  }

private:
  explicit SessionDisplay(std::string name) : name_(std::move(name)) {}
  std::mutex mutex_;
  std::string name_;
  bool opened_ = false;
  Display* dpy_ = nullptr;
  std::atomic<bool> lost_{false};  // the server ended: the calls do nothing
};

// Keys by the keysym of their virtual key, else by their key number; buttons 1, 3, 2,
// 9, 8, the wheel as buttons 4/5 and 6/7, cursor moves to logical screen points.
std::unique_ptr<input::InputInjector> MakeXTestInjector(std::shared_ptr<SessionDisplay> session,
                                                        ui::DisplayScale scale = ui::DisplayScale());
// Pointer acceleration and threshold (XChangePointerControl) and the swapped buttons
// (XSetPointerMapping); the double-click time goes to `doubleClickMs` for our own windows.
std::unique_ptr<pointer::PointerDevice> MakePointerDevice(std::shared_ptr<SessionDisplay> session,
                                                          std::shared_ptr<std::atomic<int>> doubleClickMs);

// The X key code that presses a key (a kernel key number of KeyTable.h) on this display: the
// key of its virtual key's keysym, which is the key that gives the character on this server's
// layout; else the key number in the evdev keymap's numbering. 0 for a key the table lacks.
KeyCode KeyCodeOfKey(Display* dpy, std::uint16_t key);
// The same for a virtual key: the key of its keysym, else its key's number plus 8.
KeyCode KeyCodeOfVirtualKey(Display* dpy, unsigned vk);

}  // namespace x11
