#pragma once
// Icons in the notification area of the session. A program adds an icon for one of its
// windows (owner, id); the user's clicks on it come back to that window as the icon's
// callback message, wParam = the id, lParam = the mouse message (WM_LBUTTONDOWN,
// WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, ...) or NIN_SELECT, when the notification area itself
// says the icon was activated (a host on the session bus, which decides what gesture that is). The X11 backend shows the icon as a
// StatusNotifierItem on the session bus while a watcher is there (platform/dbus), and docks it
// in the X system tray otherwise; tests use a recording host.
//
// An icon may carry a copy of its menu. Notification areas that draw the menu themselves (the
// session bus's) show that copy and send the chosen item to the owner as WM_COMMAND, as a
// popup menu would; the others leave the menu to the owner's right click.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/ui/Defs.h"

namespace ui {

struct TrayMenuItem {
  UINT id = 0;  // the command sent as WM_COMMAND; 0 for a separator
  std::string text;
  bool separator = false;
  bool enabled = true;
  bool isDefault = false;
  bool operator==(const TrayMenuItem&) const = default;
};

struct TrayIconDesc {
  HWND owner = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;
  std::shared_ptr<const gdi::Surface> icon;  // premultiplied BGRA, any size (scaled to fit)
  // The same picture drawn at other sizes: a tray shows the one nearest its own size, one on
  // the session bus offers them all (NearestIcon).
  std::vector<std::shared_ptr<const gdi::Surface>> sizes;
  // The icon's name in the desktop's icon theme, which a tray that knows the theme draws at any
  // size ("": none), and a folder of icons to look in first ("": the theme's own).
  std::string themeIcon;
  std::string themePath;
  std::string tip;                 // UTF-8
  std::vector<TrayMenuItem> menu;  // top level only; empty: no menu of its own
};

// Every picture of the icon, smallest first, each size once.
std::vector<std::shared_ptr<const gdi::Surface>> IconPictures(const TrayIconDesc& desc);
// The picture to show `side` pixels square: the smallest that is at least that, else the
// largest (scaled down, not up, where it can); null without any.
std::shared_ptr<const gdi::Surface> NearestIcon(const TrayIconDesc& desc, int side);

class TrayIconHost {
public:
  virtual ~TrayIconHost() = default;
  // False when the owner already has an icon with that id.
  [[nodiscard]] virtual bool Add(const TrayIconDesc& desc) = 0;
  // Takes the icon, tip and callback message of desc; false when there is no such icon.
  [[nodiscard]] virtual bool Modify(const TrayIconDesc& desc) = 0;
  [[nodiscard]] virtual bool Remove(HWND owner, UINT id) = 0;
  virtual std::optional<TrayIconDesc> Find(HWND owner, UINT id) const = 0;
  // Whether the session's notification area shows the icon now. An icon that no tray has
  // taken yet is kept and shows when one comes.
  virtual bool Shown(HWND owner, UINT id) const = 0;
};

// Whether the icon (owner, id) is in the session's notification area now.
bool TrayIconShown(HWND owner, UINT id);

}  // namespace ui

// --- The programs' interface ---
enum : DWORD { NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2 };
// The icon was activated (after the click that did it); the callback's lParam.
enum : UINT { NIN_SELECT = WM_USER + 0 };
// NIF_MENU is ours: hMenu's top-level items are copied as the icon's menu (see above).
enum : UINT { NIF_MESSAGE = 0x1, NIF_ICON = 0x2, NIF_TIP = 0x4, NIF_MENU = 0x10000 };

struct NOTIFYICONDATA {
  DWORD cbSize = sizeof(NOTIFYICONDATA);
  HWND hWnd = nullptr;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  std::shared_ptr<const gdi::Surface> hIcon;
  // Ours, with NIF_ICON: the icon at other sizes, its name in the icon theme and a folder to
  // look for it first (TrayIconDesc).
  std::vector<std::shared_ptr<const gdi::Surface>> hIconSizes;
  std::string iconName;
  std::string iconThemePath;
  char szTip[128] = {};  // UTF-8, NUL-terminated
  HMENU hMenu = nullptr;  // with NIF_MENU; copied, the caller keeps it
};

// Adds, changes or removes an icon; the members uFlags names are the ones that count (on
// NIM_MODIFY the others keep their values). FALSE when the call cannot be done.
BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data);
