#pragma once
// Dialog and menu templates held as data, and the table a program registers them in.
// Dialog sizes are dialog units of an 8-point dialog font whose base units are 6 x 13 pixels:
// x pixels = dlu * 6 / 4, y pixels = dlu * 13 / 8.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Geometry.h"
#include "platform/ui/Defs.h"

namespace ui {

// Window class names of the standard controls.
inline constexpr const char* kButtonClass = "BUTTON";
inline constexpr const char* kEditClass = "EDIT";
inline constexpr const char* kStaticClass = "STATIC";
inline constexpr const char* kProgressClass = "msctls_progress32";
inline constexpr const char* kTrackbarClass = "msctls_trackbar32";
inline constexpr const char* kToolTipClass = "tooltips_class32";
inline constexpr const char* kDialogClass = "#32770";
inline constexpr const char* kMenuClass = "#32768";

struct DialogItem {
  int id = 0;
  std::string className;
  std::string caption;
  DWORD style = 0;                   // WS_CHILD | WS_VISIBLE are added when the control is made
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
  int id = 0;
  DWORD style = WS_POPUP | WS_VISIBLE;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units, client area
  std::string caption;
  std::string fontName = "MS Shell Dlg";
  int fontPoints = 8;
  std::vector<DialogItem> items;
};

constexpr int DluToPixelsX(int dlu) { return dlu * 6 / 4; }
constexpr int DluToPixelsY(int dlu) { return dlu * 13 / 8; }
constexpr CRect DluRect(int x, int y, int cx, int cy) {
  return CRect(DluToPixelsX(x), DluToPixelsY(y), DluToPixelsX(x + cx), DluToPixelsY(y + cy));
}

}  // namespace ui

// Flags of menu items.
enum : UINT {
  MF_STRING = 0x0,
  MF_BYCOMMAND = 0x0,
  MF_ENABLED = 0x0,
  MF_UNCHECKED = 0x0,
  MF_GRAYED = 0x1,
  MF_DISABLED = 0x2,
  MF_CHECKED = 0x8,
  MF_POPUP = 0x10,
  MF_OWNERDRAW = 0x100,
  MF_BYPOSITION = 0x400,
  MF_SEPARATOR = 0x800,
  MF_DEFAULT = 0x1000,
  MF_HILITE = 0x80,
};

namespace ui {

struct MenuItemTemplate {
  std::string text;
  UINT id = 0;  // 0 with no children and no text: a separator
  UINT flags = 0;
  std::vector<MenuItemTemplate> children;  // a submenu when not empty
};

struct MenuTemplate {
  int id = 0;
  std::vector<MenuItemTemplate> items;  // the menu bar level: usually one popup per item
};

class ResourceTable {
public:
  void AddDialog(DialogTemplate t) { dialogs_[t.id] = std::move(t); }
  void AddMenu(MenuTemplate t) { menus_[t.id] = std::move(t); }
  void AddString(int id, std::string s) { strings_[id] = std::move(s); }
  const DialogTemplate* Dialog(int id) const {
    auto it = dialogs_.find(id);
    return it == dialogs_.end() ? nullptr : &it->second;
  }
  const MenuTemplate* Menu(int id) const {
    auto it = menus_.find(id);
    return it == menus_.end() ? nullptr : &it->second;
  }
  std::optional<std::string> String(int id) const {
    auto it = strings_.find(id);
    if (it == strings_.end()) return std::nullopt;
    return it->second;
  }

private:
  std::map<int, DialogTemplate> dialogs_;
  std::map<int, MenuTemplate> menus_;
  std::map<int, std::string> strings_;
};

}  // namespace ui
