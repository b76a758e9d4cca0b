// A popup menu on screen: one popup window per open level, a nested loop that owns all input
// while the menu is open, and the keyboard and mouse rules users know: Up/Down move the
// selection (the first Down selects the first item), Right or Enter opens a submenu with its
// first item selected, Left and Esc close a submenu, Esc closes the menu, Enter or a release
// on an item chooses it, a click outside closes the menu.

#include <memory>
#include <vector>

#include "platform/ui/Desktop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Wnd.h"

namespace ui {

namespace {

constexpr int kPad = 2;          // frame and padding around the items
constexpr int kItemHeight = 22;  // standard text item
constexpr int kSeparatorHeight = 7;
constexpr COLORREF kMenuFace = RGB(242, 242, 242);
constexpr COLORREF kHighlight = RGB(145, 201, 247);

class Tracker;

class MenuPopup : public CWnd {
public:
  MenuPopup(Tracker* tracker, size_t level) : tracker_(tracker), level_(level) {}
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  LRESULT OnNcHitTest(CPoint) override { return HTCLIENT; }

private:
  Tracker* tracker_;
  size_t level_;
};

class Tracker {
public:
  Tracker(Desktop& desktop, HWND owner, UINT flags) : d_(desktop), owner_(owner), flags_(flags) {
    font_.CreatePointFont(90, "宋体");
    // The default item (what a double click on the tray icon does) stands out in bold.
    LOGFONT bold;
    if (font_.GetLogFont(&bold)) {
      bold.lfWeight = FW_BOLD;
      boldFont_.CreateFontIndirect(&bold);
    }
  }

  UINT Run(HMENU menu, CPoint at) {
    if (!MenuItems(menu) || MenuItems(menu)->empty()) return 0;
    Open(menu, at, false);
    d_.SetInputGrab(
        [this](const MSG& m) {
          bool taken = OnInput(m);
          // Input reaches the menu directly, not through the queue: wake the loop to see the end.
          // Only a wake-up: with the owner gone the loop sees the end at its next message.
          if (done_) (void)d_.Post(owner_, WM_NULL, 0, 0);
          return taken;
        },
        levels_.empty() ? nullptr : levels_.front().popup->m_hWnd);
    d_.Send(owner_, WM_ENTERMENULOOP, TRUE, 0);
    d_.RunLoopUntil([this] { return done_; });
    d_.SetInputGrab(nullptr);
    while (!levels_.empty()) CloseLevel();
    d_.Send(owner_, WM_EXITMENULOOP, TRUE, 0);
    return chosen_;
  }

  struct Level {
    HMENU menu = nullptr;
    std::unique_ptr<MenuPopup> popup;
    std::vector<CRect> rects;  // item rectangles, popup client coordinates
    int selected = -1;
  };

  void Paint(size_t level, CPaintDC& dc) {
    if (level >= levels_.size()) return;
    Level& l = levels_[level];
    auto* items = MenuItems(l.menu);
    CRect all;
    l.popup->GetClientRect(&all);
    dc.FillSolidRect(&all, kMenuFace);
    dc.Draw3dRect(&all, RGB(204, 204, 204), RGB(151, 151, 151));
    if (!items) return;
    const UINT defaultItem = DefaultMenuItem(l.menu);
    for (size_t i = 0; i < items->size() && i < l.rects.size(); ++i) {
      const MenuItem& item = (*items)[i];
      bool selected = static_cast<int>(i) == l.selected;
      dc.SelectObject(&FontOf(item, defaultItem));
      dc.SetBkMode(TRANSPARENT);
      dc.SetTextColor(!item.IsEnabled() ? RGB(109, 109, 109) : RGB(0, 0, 0));
      if (item.flags & MF_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_MENU;
        dis.itemID = item.submenu ? static_cast<UINT>(reinterpret_cast<std::uintptr_t>(item.submenu)) : item.id;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (selected ? ODS_SELECTED : 0u) | (item.IsEnabled() ? 0u : UINT(ODS_GRAYED | ODS_DISABLED)) |
                        ((item.flags & MF_CHECKED) ? UINT(ODS_CHECKED) : 0u);
        dis.hwndItem = l.popup->m_hWnd;
        dis.hMenu = l.menu;
        dis.pDC = &dc;
        dis.rcItem = l.rects[i];
        dis.itemData = item.itemData;
        int saved = dc.SaveDC();
        dc.IntersectClipRect(&l.rects[i]);
        d_.Send(owner_, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        dc.RestoreDC(saved);
        // The owner draws the item; the arrow of a submenu is the menu's, as it is for text items.
        if (item.submenu) DrawSubmenuArrow(dc, l.rects[i]);
        continue;
      }
      CRect r = l.rects[i];
      if (item.IsSeparator()) {
        int y = r.top + r.Height() / 2;
        dc.FillSolidRect(r.left + 4, y, r.Width() - 8, 1, RGB(215, 215, 215));
        continue;
      }
      if (selected) dc.FillSolidRect(&r, kHighlight);
      if (item.flags & MF_CHECKED) {
        CRect mark(r.left + 6, r.top + 8, r.left + 12, r.top + 14);
        dc.FillSolidRect(&mark, RGB(0, 0, 0));
      }
      CRect text(r.left + 24, r.top, r.right - 20, r.bottom);
      dc.DrawText(item.text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      if (item.submenu) DrawSubmenuArrow(dc, r);
    }
  }

private:
  // A small solid triangle pointing right, at the right end of the item, in the text colour.
  static void DrawSubmenuArrow(CDC& dc, const CRect& item) {
    const int cx = item.right - 12, cy = item.top + item.Height() / 2;
    for (int k = 0; k < 4; ++k) dc.FillSolidRect(cx + k, cy - 3 + k, 1, 7 - 2 * k, dc.GetTextColor());
  }

  CFont& FontOf(const MenuItem& item, UINT defaultItem) {
    const bool isDefault = !item.submenu && !item.IsSeparator() && item.id == defaultItem;
    return isDefault && boldFont_.IsCreated() ? boldFont_ : font_;
  }

  CSize Measure(const MenuItem& item, UINT defaultItem) {
    if (item.flags & MF_OWNERDRAW) {
      MEASUREITEMSTRUCT mis;
      mis.CtlType = ODT_MENU;
      mis.itemID = item.id;
      mis.itemData = item.itemData;
      d_.Send(owner_, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      return {static_cast<int>(mis.itemWidth), static_cast<int>(mis.itemHeight)};
    }
    if (item.IsSeparator()) return {0, kSeparatorHeight};
    CDC dc;
    auto surface = gdi::Surface::Create(1, 1);
    dc.BindSurface(surface);
    dc.SelectObject(&FontOf(item, defaultItem));
    return {dc.GetTextExtent(item.text).cx + 24 + 36, kItemHeight};
  }

  void Open(HMENU menu, CPoint at, bool besideParent) {
    d_.Send(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), static_cast<LPARAM>(levels_.size()));
    Level l;
    l.menu = menu;
    auto* items = MenuItems(menu);
    const UINT defaultItem = DefaultMenuItem(menu);
    int width = 0, y = kPad;
    for (const MenuItem& item : *items) {
      CSize s = Measure(item, defaultItem);
      l.rects.emplace_back(kPad, y, kPad, y + s.cy);
      y += s.cy;
      width = std::max(width, s.cx);
    }
    for (CRect& r : l.rects) r.right = kPad + width;
    CSize size(width + 2 * kPad, y + kPad);
    CSize screen = d_.ScreenSize();
    CRect rect(at, size);
    if (!besideParent) {
      if (flags_ & TPM_RIGHTALIGN) rect.OffsetRect(-size.cx, 0);
      if (flags_ & TPM_CENTERALIGN) rect.OffsetRect(-size.cx / 2, 0);
    }
    // Keep the popup on the screen: flip above or to the left when it would leave it.
    if (rect.bottom > screen.cy) rect.OffsetRect(0, std::max(-rect.top, screen.cy - rect.bottom));
    if (rect.right > screen.cx) {
      if (besideParent && !levels_.empty()) {
        CRect parent = d_.Tree().WindowRectOnScreen(levels_.back().popup->m_hWnd);
        rect.MoveToXY(parent.left - size.cx + 3, rect.top);
      } else {
        rect.OffsetRect(screen.cx - rect.right, 0);
      }
    }
    if (rect.left < 0) rect.OffsetRect(-rect.left, 0);
    l.popup = std::make_unique<MenuPopup>(this, levels_.size());
    levels_.push_back(std::move(l));
    Level& added = levels_.back();
    added.popup->CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuClass, "", WS_POPUP, rect, CWnd::FromHandle(owner_),
                          0);
    d_.SetWindowPos(added.popup->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    d_.ShowWindow(added.popup->m_hWnd, SW_SHOWNA);
    d_.Painter().UpdateWindow(added.popup->m_hWnd);
  }

  void CloseLevel() {
    Level& l = levels_.back();
    if (l.popup->m_hWnd) l.popup->DestroyWindow();
    levels_.pop_back();
  }

  void CloseAbove(size_t level) {
    while (levels_.size() > level + 1) CloseLevel();
  }

  void Select(size_t level, int index) {
    Level& l = levels_[level];
    if (l.selected == index) return;
    l.selected = index;
    d_.Painter().Invalidate(l.popup->m_hWnd, nullptr, false);
    d_.Painter().UpdateWindow(l.popup->m_hWnd);
    if (index >= 0) {
      const MenuItem& item = (*MenuItems(l.menu))[static_cast<size_t>(index)];
      d_.Send(owner_, WM_MENUSELECT, MAKEWPARAM(static_cast<int>(item.id), static_cast<int>(item.flags)),
              reinterpret_cast<LPARAM>(l.menu));
    }
  }

  bool Selectable(const MenuItem& item) const { return !item.IsSeparator(); }

  // Moves the selection of the deepest level by one step, skipping separators.
  void Step(int direction) {
    Level& l = levels_.back();
    auto* items = MenuItems(l.menu);
    int n = static_cast<int>(items->size());
    int i = l.selected;
    for (int tries = 0; tries < n; ++tries) {
      if (i < 0) {
        i = direction > 0 ? 0 : n - 1;
      } else {
        i = (i + direction + n) % n;
      }
      if (Selectable((*items)[static_cast<size_t>(i)])) {
        Select(levels_.size() - 1, i);
        return;
      }
    }
  }

  void OpenSubmenu(size_t level, bool selectFirst) {
    Level& l = levels_[level];
    if (l.selected < 0) return;
    const MenuItem& item = (*MenuItems(l.menu))[static_cast<size_t>(l.selected)];
    if (!item.submenu || !item.IsEnabled() || !MenuItems(item.submenu) || MenuItems(item.submenu)->empty()) return;
    CloseAbove(level);
    CRect popup = d_.Tree().WindowRectOnScreen(l.popup->m_hWnd);
    CRect r = l.rects[static_cast<size_t>(l.selected)];
    Open(item.submenu, {popup.right - 3, popup.top + r.top - kPad}, true);
    if (selectFirst) Step(+1);
  }

  void Choose(const MenuItem& item) {
    if (!item.IsEnabled() || item.IsSeparator()) return;
    if (item.submenu) return;
    chosen_ = item.id;
    done_ = true;
  }

  // The level and item under a screen point; level -1 when outside every popup.
  std::pair<int, int> ItemAt(CPoint screen) const {
    for (size_t k = levels_.size(); k-- > 0;) {
      CRect popup = d_.Tree().WindowRectOnScreen(levels_[k].popup->m_hWnd);
      if (!popup.PtInRect(screen)) continue;
      CPoint p(screen.x - popup.left, screen.y - popup.top);
      for (size_t i = 0; i < levels_[k].rects.size(); ++i) {
        if (levels_[k].rects[i].PtInRect(p)) return {static_cast<int>(k), static_cast<int>(i)};
      }
      return {static_cast<int>(k), -1};
    }
    return {-1, -1};
  }

  const MenuItem* ItemOf(int level, int index) const {
    if (level < 0 || index < 0) return nullptr;
    return &(*MenuItems(levels_[static_cast<size_t>(level)].menu))[static_cast<size_t>(index)];
  }

  bool OnInput(const MSG& m) {
    switch (m.message) {
      case WM_MOUSEMOVE: {
        auto [level, index] = ItemAt(m.pt);
        if (level < 0 || index < 0) return true;
        const MenuItem* item = ItemOf(level, index);
        CloseAbove(static_cast<size_t>(level));
        Select(static_cast<size_t>(level), Selectable(*item) ? index : -1);
        if (item->submenu) OpenSubmenu(static_cast<size_t>(level), false);
        return true;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN: {
        auto [level, index] = ItemAt(m.pt);
        if (level < 0) {
          done_ = true;  // a click outside closes the menu and is used up
          return true;
        }
        pressedInside_ = true;
        if (const MenuItem* item = ItemOf(level, index); item && item->submenu) {
          Select(static_cast<size_t>(level), index);
          OpenSubmenu(static_cast<size_t>(level), false);
        }
        return true;
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: {
        if (m.message == WM_RBUTTONUP && !(flags_ & TPM_RIGHTBUTTON) && !pressedInside_) return true;
        auto [level, index] = ItemAt(m.pt);
        if (const MenuItem* item = ItemOf(level, index)) Choose(*item);
        return true;
      }
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: OnKey(static_cast<UINT>(m.wParam)); return true;
      default: return true;  // nothing else reaches the program while the menu is open
    }
  }

  void OnKey(UINT vk) {
    size_t deepest = levels_.size() - 1;
    Level& l = levels_.back();
    switch (vk) {
      case VK_DOWN: Step(+1); break;
      case VK_UP: Step(-1); break;
      case VK_RIGHT: OpenSubmenu(deepest, true); break;
      case VK_LEFT:
        if (levels_.size() > 1) CloseLevel();
        break;
      case VK_ESCAPE:
        if (levels_.size() > 1) {
          CloseLevel();
        } else {
          done_ = true;
        }
        break;
      case VK_RETURN:
        if (l.selected >= 0) {
          const MenuItem& item = (*MenuItems(l.menu))[static_cast<size_t>(l.selected)];
          if (item.submenu) {
            OpenSubmenu(deepest, true);
          } else {
            Choose(item);
          }
        }
        break;
      case VK_MENU:
      case VK_F10: done_ = true; break;
      default: break;
    }
  }

  Desktop& d_;
  HWND owner_;
  UINT flags_;
  CFont font_;
  CFont boldFont_;
  std::vector<Level> levels_;
  UINT chosen_ = 0;
  bool done_ = false;
  bool pressedInside_ = false;
};

void MenuPopup::OnPaint() {
  CPaintDC dc(this);
  tracker_->Paint(level_, dc);
}

}  // namespace

UINT TrackMenu(Desktop& desktop, HMENU menu, UINT flags, CPoint at, HWND owner) {
  Tracker tracker(desktop, owner, flags);
  return tracker.Run(menu, at);
}

}  // namespace ui

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT) {
  ui::Desktop* d = ui::Desktop::Current();
  if (!d || !m_hMenu || !owner || !owner->m_hWnd) return FALSE;
  HWND ownerHwnd = owner->m_hWnd;
  UINT id = ui::TrackMenu(*d, m_hMenu, flags, {x, y}, ownerHwnd);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  // An owner gone meanwhile takes no command; the choice is still reported.
  if (id && !(flags & TPM_NONOTIFY)) (void)d->Post(ownerHwnd, WM_COMMAND, id, 0);
  return id != 0;
}
