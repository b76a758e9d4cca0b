#pragma once
// Input routing of one desktop: pointer and key input from any backend arrives here in
// screen coordinates and goes where a user's input goes: to an open menu (the input grab),
// to the captured window, to the window under the pointer that does not answer
// HTTRANSPARENT, or to the focus; windows disabled by a modal dialog get nothing. It keeps
// the input state: capture, focus, the active window, the window under the pointer and the
// one that asked to hear when the pointer leaves, the keys held, a window being moved by its
// caption.
//
// Runs on the desktop's event thread, except the getters of cursor and key state, which any
// thread may read.

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/ui/Defs.h"
#include "platform/ui/InputDriver.h"

namespace ui {

class DesktopServices;

class InputRouter {
public:
  explicit InputRouter(DesktopServices& desktop) : d_(desktop) {}

  // --- State ---
  HWND SetCapture(HWND hwnd);
  bool ReleaseCapture();
  HWND Capture() const { return capture_; }
  HWND SetFocus(HWND hwnd);
  HWND Focus() const { return focus_; }
  HWND Active() const { return active_; }
  // Makes `top` the active window: on top of the stacking, WM_ACTIVATE to the old and the new
  // one, and the display asked for the focus unless it told us (`fromDisplay`).
  void Activate(HWND top, bool byClick, bool fromDisplay = false);
  // The display gave the keyboard focus to another program: no window of ours is active.
  void Deactivate();
  bool TrackMouseEvent(const TRACKMOUSEEVENT& tme);
  CPoint CursorPos() const {
    std::uint64_t v = cursor_.load();
    return {static_cast<std::int32_t>(v >> 32), static_cast<std::int32_t>(v & 0xFFFFFFFFu)};
  }
  bool KeyDown(UINT vk) const { return vk < 256 && keys_[vk].load(); }
  // A destroyed or hidden window keeps no part of the input state.
  void Forget(HWND hwnd);

  // --- Entry points (screen coordinates) ---
  void MouseMove(CPoint screen);
  void MouseButton(MouseButtonId button, bool down, CPoint screen);
  void Wheel(int delta, bool horizontal, CPoint screen);
  void Key(UINT vk, bool down);
  void Char(char32_t character);
  // The pointer left all our windows (to another program's window or the root).
  void PointerLeft();
  // The button's release goes elsewhere (the window manager took over a caption drag): it
  // counts as up from now on, and nobody is told.
  void ForgetButton(MouseButtonId button);

  // Moves `top` with the pointer until the left button goes up, here in the process.
  void StartMoveDrag(HWND top, CPoint screen);
  bool Dragging() const { return drag_.hwnd != nullptr; }

  using InputGrab = std::function<bool(const MSG& input)>;
  void SetGrab(InputGrab grab) { grab_ = std::move(grab); }

private:
  HWND HitTest(CPoint screen, int* hit);
  void RouteMouse(UINT clientMsg, UINT ncMsg, CPoint screen, WPARAM wParamHigh, HWND under, int hit);
  void UpdateHover(HWND under, int hit);
  void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  WPARAM MouseKeys() const;
  bool IsInputBlocked(HWND hwnd) const;
  void SetCursor(CPoint p) {
    cursor_.store((static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) |
                  static_cast<std::uint32_t>(p.y));
  }

  DesktopServices& d_;
  HWND capture_ = nullptr;
  HWND focus_ = nullptr;
  HWND active_ = nullptr;
  HWND hover_ = nullptr;         // the window the pointer was last over
  HWND leaveTracked_ = nullptr;  // the window that asked for a leave notification
  std::atomic<std::uint64_t> cursor_{0};
  std::atomic<bool> keys_[256] = {};
  struct Drag {
    HWND hwnd = nullptr;
    CPoint grab;  // pointer position relative to the window's top-left corner
  } drag_;
  InputGrab grab_;
};

}  // namespace ui
