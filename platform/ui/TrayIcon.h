#pragma once
// Icons in the notification area of the session. A program adds an icon for one of its
// windows (owner, id); the user's clicks on it come back to that window as the icon's
// callback message, wParam = the id, lParam = the mouse message (WM_LBUTTONDOWN,
// WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, ...). The X11 backend docks the icon in the session's
// system tray and docks it again when a tray appears later; tests use a recording host.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/Surface.h"
#include "platform/ui/Defs.h"

namespace ui {

struct TrayIconSpec {
  HWND owner = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;
  std::shared_ptr<const gdi::Surface> icon;  // premultiplied BGRA, any size (scaled to fit)
  std::string tip;                           // UTF-8
};

class TrayIconHost {
public:
  virtual ~TrayIconHost() = default;
  // False when the owner already has an icon with that id.
  [[nodiscard]] virtual bool Add(const TrayIconSpec& desc) = 0;
  // Takes the icon, tip and callback message of desc; false when there is no such icon.
  [[nodiscard]] virtual bool Modify(const TrayIconSpec& desc) = 0;
  [[nodiscard]] virtual bool Remove(HWND owner, UINT id) = 0;
  virtual std::optional<TrayIconSpec> Find(HWND owner, UINT id) const = 0;
  // Whether the session's notification area shows the icon now. An icon that no tray has
  // taken yet is kept and shows when one comes.
  virtual bool Shown(HWND owner, UINT id) const = 0;
};

// Whether the icon (owner, id) is in the session's notification area now.
bool TrayIconShown(HWND owner, UINT id);

}  // namespace ui

// --- The programs' interface ---
enum : DWORD { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
enum : UINT { NIF_MESSAGE = 0x1, NIF_ICON = 0x2, NIF_TIP = 0x4 };

struct NOTIFYICONDATA {
  DWORD cbSize = sizeof(NOTIFYICONDATA);
  HWND hWnd = nullptr;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  std::shared_ptr<const gdi::Surface> hIcon;
  char szTip[128] = {};  // UTF-8, NUL-terminated
};

// Adds, changes or removes an icon; the members uFlags names are the ones that count (on
// NIM_MODIFY the others keep their values). FALSE when the call cannot be done.
BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data);
