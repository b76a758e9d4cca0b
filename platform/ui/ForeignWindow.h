#pragma once
// Handles of other programs' windows. A program meets windows it did not make (a peer's
// hidden window found by its title, the window under the cursor, the foreground window); it
// holds them as HWNDs like its own, and the calls that take a handle tell the two kinds apart
// here. A foreign handle carries the backend's own id of the window (an X window id on X11).

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/Defs.h"

namespace ui {

// Our own handles are small numbers; a foreign handle has this bit set above the id.
inline constexpr std::uintptr_t kForeignHandleBit = std::uintptr_t(1) << 62;

inline bool IsForeign(HWND hwnd) { return (reinterpret_cast<std::uintptr_t>(hwnd) & kForeignHandleBit) != 0; }
inline HWND ForeignHandle(std::uint32_t id) { return id ? reinterpret_cast<HWND>(kForeignHandleBit | id) : nullptr; }
// The root of the screen, behind every top-level window (GetDesktopWindow).
inline HWND DesktopWindowHandle() { return reinterpret_cast<HWND>(kForeignHandleBit); }
inline std::uint32_t ForeignId(HWND hwnd) {
  return IsForeign(hwnd) ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hwnd) & 0xFFFFFFFFu) : 0;
}

// What a backend tells about another program's window.
struct ForeignWindowInfo {
  std::string className;
  std::string title;
  CRect rect;             // screen coordinates
  HWND parent = nullptr;  // null for a top-level window
  DWORD style = 0;        // what is known of it: WS_VISIBLE, WS_HSCROLL where the backend can tell
  DWORD processId = 0;    // 0 when the window does not say
};

// A message another program may post to a window that lists what it takes from outside
// (Desktop::RestrictForeignMessages).
struct ForeignMessageRule {
  UINT message = 0;
  std::optional<WPARAM> wParam;  // only this wParam (a command's id); nothing: any
  // Not empty: the message comes from the program whose window has this title. A post that
  // names its sender window must name such a window; one that names none is taken only while
  // such a window exists.
  std::string senderTitle;
};

}  // namespace ui
