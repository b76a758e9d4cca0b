#pragma once
// Menus: a tree of items (command, separator, submenu), addressed by position or by command
// id, built from a template or item by item, and shown as a popup with TrackPopupMenu. A CMenu
// object wraps a menu handle; owner-drawn items are measured and drawn through the owner
// window's WM_MEASUREITEM / WM_DRAWITEM, which a CMenu subclass answers in MeasureItem and
// DrawItem.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Defs.h"
#include "platform/ui/Resources.h"

class CWnd;

// TrackPopupMenu flags.
enum : UINT {
  TPM_LEFTALIGN = 0x0,
  TPM_LEFTBUTTON = 0x0,
  TPM_RIGHTBUTTON = 0x2,
  TPM_CENTERALIGN = 0x4,
  TPM_RIGHTALIGN = 0x8,
  TPM_TOPALIGN = 0x0,
  TPM_NONOTIFY = 0x80,
  TPM_RETURNCMD = 0x100,
};

namespace ui {

struct MenuItem {
  UINT flags = 0;
  UINT id = 0;
  std::string text;
  HMENU submenu = nullptr;
  ULONG_PTR itemData = 0;

  bool IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
  bool IsPopup() const { return submenu != nullptr; }
  bool IsEnabled() const { return !(flags & (MF_GRAYED | MF_DISABLED)); }
};

// The items of a live menu; null for a destroyed or unknown handle.
std::vector<MenuItem>* MenuItems(HMENU menu);
// The command id of the menu's default item (CMenu::SetDefaultItem); -1 when it has none.
UINT DefaultMenuItem(HMENU menu);

class Desktop;
// Runs the popup menu at screen point `at` until it closes; the chosen command id or 0.
UINT TrackMenu(Desktop& desktop, HMENU menu, UINT flags, CPoint at, HWND owner);

}  // namespace ui

class CMenu {
public:
  CMenu();
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;
  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  // Builds the tree of a menu template registered with the desktop's resources.
  BOOL LoadMenu(UINT id);
  BOOL LoadMenuIndirect(const ui::MenuTemplate& tpl);
  // Destroys the menu and its submenus.
  BOOL DestroyMenu();
  BOOL Attach(HMENU menu);
  HMENU Detach();
  // The object attached to a menu (a permanent one when there is one, else a temporary one
  // kept until the menu is destroyed).
  static CMenu* FromHandle(HMENU menu);
  static CMenu* FromHandlePermanent(HMENU menu);
  // The attached object whose tree holds an item with this id and item data (for
  // WM_MEASUREITEM, which names no menu).
  static CMenu* FindOwnerOfItem(UINT id, ULONG_PTR itemData);
  // The attached object of the menu itself, or else of the tree that holds it as a submenu.
  static CMenu* FindOwnerOfMenu(HMENU menu);

  UINT GetMenuItemCount() const;
  // The command id at a position; (UINT)-1 for an item that opens a submenu, 0 for a separator.
  UINT GetMenuItemID(int pos) const;
  CMenu* GetSubMenu(int pos) const;
  int GetMenuString(UINT idOrPos, std::string& text, UINT flags) const;
  UINT GetMenuState(UINT idOrPos, UINT flags) const;

  BOOL AppendMenu(UINT flags, UINT_PTR idOrSubmenu = 0, std::string_view text = {});
  BOOL InsertMenu(UINT pos, UINT flags, UINT_PTR idOrSubmenu = 0, std::string_view text = {});
  // With MF_OWNERDRAW, `itemData` is kept as the item's data and the text is kept as it was.
  BOOL ModifyMenu(UINT idOrPos, UINT flags, UINT_PTR idOrSubmenu = 0, std::string_view text = {});
  BOOL ModifyMenu(UINT idOrPos, UINT flags, UINT_PTR idOrSubmenu, const void* itemData);
  BOOL RemoveMenu(UINT idOrPos, UINT flags);
  BOOL DeleteMenu(UINT idOrPos, UINT flags);
  UINT EnableMenuItem(UINT idOrPos, UINT enable);
  UINT CheckMenuItem(UINT idOrPos, UINT check);
  BOOL SetDefaultItem(UINT idOrPos, BOOL byPos = FALSE);

  // Shows the menu at screen (x, y) and runs it until an item is chosen or the menu is
  // dismissed. The choice reaches `owner` as WM_COMMAND (posted), or is returned with
  // TPM_RETURNCMD. Returns 0 when nothing was chosen.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

  virtual void DrawItem(LPDRAWITEMSTRUCT dis) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT mis) {}

private:
  bool permanent_ = false;
};
