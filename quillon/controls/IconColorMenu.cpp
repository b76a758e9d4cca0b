/*
 * Turns a menu tree into owner-drawn items and paints them. MakeOwnerDrawn copies each caption
 * into a slot of the table and hands the menu that slot's address, which MeasureItem and DrawItem
 * get back as itemData. This object must therefore outlive the use of the converted menu. Slots
 * are filled in order across calls, and the command id in a slot decides how its item is measured
 * and painted.
 */
#include "quillon/controls/IconColorMenu.h"

#include "platform/gdi/DC.h"

namespace controls {

namespace {

constexpr COLORREF kRow = RGB(0, 170, 170);
constexpr COLORREF kSubmenuLit = RGB(150, 185, 255);
constexpr COLORREF kSeparatorTopLeft = RGB(255, 0, 0);
constexpr COLORREF kSeparatorBottomRight = RGB(0, 0, 255);

struct GradientSteps {
  int red, green, blue;
};

// Computed in single precision and truncated toward zero, as the rows have always been.
GradientSteps StepsFor(int h) {
  // A height of 24, which a 26-pixel row has inside its frame, gives 3, -10 and 0, as 95 / 24 is
  // 3.96 and 15 / 24 is 0.63.
  const float fh = static_cast<float>(h);
  return {static_cast<int>(95.0f / fh), static_cast<int>(-250.0f / fh), static_cast<int>(15.0f / fh)};
}

}  // namespace

CIconColorMenu::CIconColorMenu() = default;

CIconColorMenu::~CIconColorMenu() {
  images_.Clear();
  for (Entry& e : entries_) e.text.clear();
  DestroyMenu();
}

bool CIconColorMenu::MakeOwnerDrawn(CMenu* menu, bool topLevel) {
  if (!menu || !menu->GetSafeHmenu()) return true;
  const int count = static_cast<int>(menu->GetMenuItemCount());
  bool complete = true;
  for (int p = 0; p < count; ++p) {
    if (used_ >= kMaxEntries) return false;
    Entry& e = entries_[static_cast<size_t>(used_)];
    // The caption is read before ModifyMenu, which puts the entry's address in place of the text.
    menu->GetMenuString(static_cast<UINT>(p), e.text, MF_BYPOSITION);
    // GetMenuItemID returns 0 for a separator and -1 for a submenu, the values of kSeparator and
    // kSubmenu.
    int id = static_cast<int>(menu->GetMenuItemID(p));
    if (id == kSubmenu && topLevel) id = kTopLevelSubmenu;
    e.commandId = id;
    // Only commands are numbered, depth first, so the pictures must be added to the icon list in
    // that order.
    if (id > 0) e.imageIndex = commands_++;

    CMenu* submenu = menu->GetSubMenu(p);
    if (submenu) {
      menu->ModifyMenu(static_cast<UINT>(p), MF_BYPOSITION | MF_OWNERDRAW | MF_POPUP,
                       reinterpret_cast<UINT_PTR>(submenu->GetSafeHmenu()), &e);
    } else {
      const UINT separator = id == kSeparator ? UINT(MF_SEPARATOR) : 0u;
      menu->ModifyMenu(static_cast<UINT>(p), MF_BYPOSITION | MF_OWNERDRAW | separator, static_cast<UINT_PTR>(id), &e);
    }
    // Counted before the recursion, or the submenu's first item would overwrite this slot.
    ++used_;
    if (submenu) complete = MakeOwnerDrawn(submenu, false) && complete;
  }
  return complete;
}

std::string CIconColorMenu::TextOfCommand(int commandId) const {
  for (int i = 0; i < used_; ++i) {
    // The test for a positive id keeps separators and submenus from matching.
    if (entries_[static_cast<size_t>(i)].commandId == commandId && commandId > 0)
      return entries_[static_cast<size_t>(i)].text;
  }
  return {};
}

void CIconColorMenu::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  if (!mis || mis->CtlType != ODT_MENU) return;
  mis->itemHeight = kItemHeight;
  mis->itemWidth = kItemWidth;
  const auto* e = reinterpret_cast<const Entry*>(mis->itemData);
  if (e && e->commandId == kSeparator) mis->itemHeight = 1;
}

COLORREF CIconColorMenu::GradientRow(int h, int i) {
  // For h = 24 the last row, i = 23, is red 160 + 69 = 229, green 250 - 230 = 20 and blue 0. h
  // must not be 0, since StepsFor divides by it.
  const GradientSteps s = StepsFor(h);
  return RGB((160 + i * s.red) & 0xFF, (250 + i * s.green) & 0xFF, (i * s.blue) & 0xFF);
}

void CIconColorMenu::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || dis->CtlType != ODT_MENU || !dis->itemData || !dis->pDC) return;
  CDC& dc = *dis->pDC;
  const auto* e = reinterpret_cast<const Entry*>(dis->itemData);
  CRect r = dis->rcItem;
  dc.SetBkMode(TRANSPARENT);

  if (e->commandId == kSeparator) {
    dc.Draw3dRect(&r, kSeparatorTopLeft, kSeparatorBottomRight);
    return;
  }
  const bool submenu = e->commandId == kSubmenu || e->commandId == kTopLevelSubmenu;
  const bool selected =
      submenu ? (dis->itemState & (ODS_SELECTED | ODS_HOTLIGHT)) != 0 : (dis->itemState & ODS_SELECTED) != 0;
  if (!selected) {
    dc.FillSolidRect(&r, kRow);
  } else if (submenu) {
    CGdiObject* oldPen = dc.SelectStockObject(BLACK_PEN);
    dc.Rectangle(&r);
    dc.SelectObject(oldPen);
    CRect inner = r;
    inner.DeflateRect(1, 1);
    dc.FillSolidRect(&inner, kSubmenuLit);
  } else {
    dc.Rectangle(&r);
    CRect inner = r;
    inner.DeflateRect(1, 1);
    const int h = inner.Height();
    // A row of height 0 has no steps to take.
    CPen pen;
    CPen* oldPen = nullptr;
    for (int y = inner.top; h > 0 && y < inner.bottom; ++y) {
      pen.DeleteObject();
      pen.CreatePen(PS_SOLID, 1, GradientRow(h, y - inner.top));
      CPen* displaced = dc.SelectObject(&pen);
      if (y == inner.top) oldPen = displaced;
      dc.MoveTo(inner.left, y);
      // LineTo leaves out its end point, so the frame's right column stays intact.
      dc.LineTo(inner.right, y);
    }
    if (oldPen) dc.SelectObject(oldPen);
  }

  CRect text = r;
  text.left += 20;
  text.right -= 20;
  dc.DrawText(e->text, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  // A submenu's entry keeps imageIndex 0, which belongs to the first command, so no icon is drawn
  // for it.
  if (!submenu) images_.Draw(dc, e->imageIndex, CPoint(r.left + 2, r.top + 4));
}

}  // namespace controls
