// The button class: push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.

#include <algorithm>

#include "platform/ui/ControlProc.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"

namespace ui {

namespace {

// A press of the button under way and how it shows.
struct Press {
  bool mouse = false;   // the left button went down on it and is not up yet
  bool space = false;   // the space bar went down while it had the focus
  bool pushed = false;  // drawn pushed: under a mouse press, only while the pointer is inside
};

class ButtonProc final : public ControlProc {
private:
  UINT Kind() const { return W()->style & BS_TYPEMASK; }

  Result OnGetDlgCode() override {
    switch (Kind()) {
      case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
      case BS_GROUPBOX: return DLGC_STATIC;
      default: return DLGC_BUTTON;
    }
  }
  Result OnNcHitTest() override { return Kind() == BS_GROUPBOX ? Result(HTTRANSPARENT) : kDefault; }
  Result OnEraseBkgnd() override { return 1; }  // the paint covers the whole button
  Result OnPaint() override {
    Paint();
    return 0;
  }
  Result OnSetText(std::string_view text) override { return ShowText(text); }

  Result OnLButtonDown(CPoint) override {
    press_.mouse = true;
    press_.pushed = true;
    D().Input().SetCapture(H());
    if (D().Input().Focus() != H()) D().Input().SetFocus(H());
    Redraw();
    return 0;
  }
  Result OnMouseMove(CPoint at) override {
    if (!hot_) {
      hot_ = true;
      TRACKMOUSEEVENT tme;
      tme.dwFlags = TME_LEAVE;
      tme.hwndTrack = H();
      D().Input().TrackMouseEvent(tme);
      if (Kind() == BS_OWNERDRAW) Redraw();
    }
    if (press_.mouse) {
      const bool inside = W()->ClientRect().PtInRect(at);
      if (inside != press_.pushed) {
        press_.pushed = inside;
        Redraw();
      }
    }
    return 0;
  }
  Result OnMouseLeave() override {
    hot_ = false;
    if (Kind() == BS_OWNERDRAW) Redraw();
    return 0;
  }
  // A click is a release with the pointer still inside.
  Result OnLButtonUp(CPoint) override {
    if (!press_.mouse) return 0;
    press_.mouse = false;
    const bool click = press_.pushed;
    press_.pushed = false;
    if (D().Input().Capture() == H()) D().Input().ReleaseCapture();
    Redraw();
    if (click) Clicked();
    return 0;
  }
  Result OnCaptureChanged() override {
    if (press_.mouse) {
      press_.mouse = false;
      press_.pushed = false;
      Redraw();
    }
    return 0;
  }

  // The space bar presses the button as the mouse does, unless the mouse already is.
  Result OnKeyDown(UINT vk) override {
    if (vk == VK_SPACE && !press_.mouse && !press_.space) {
      press_.space = true;
      press_.pushed = true;
      Redraw();
    }
    return 0;
  }
  Result OnKeyUp(UINT vk) override {
    if (vk == VK_SPACE && press_.space) {
      press_.space = false;
      press_.pushed = false;
      Redraw();
      Clicked();
    }
    return 0;
  }
  Result OnChar(char32_t) override { return 0; }
  Result OnSetFocus() override {
    focus_ = true;
    Redraw();
    return 0;
  }
  // Losing the focus ends a press of the space bar without a click.
  Result OnKillFocus() override {
    focus_ = false;
    if (press_.space) {
      press_.space = false;
      press_.pushed = false;
    }
    Redraw();
    return 0;
  }

  Result OnClassMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case BM_GETCHECK: return check_;
      case BM_SETCHECK:
        check_ = static_cast<int>(wParam);
        Redraw();
        return 0;
      case BM_GETSTATE:
        return static_cast<UINT>(check_) | (press_.pushed ? UINT(BST_PUSHED) : 0u) | (focus_ ? UINT(BST_FOCUS) : 0u);
      case BM_SETSTATE:
        press_.pushed = wParam != 0;
        Redraw();
        return 0;
      case BM_SETSTYLE:
        W()->style = (W()->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
        if (lParam) Redraw();
        return 0;
      case BM_CLICK: Clicked(); return 0;
      default: return kDefault;
    }
  }

  // The click: auto boxes change first, then the owner hears BN_CLICKED.
  void Clicked() {
    const UINT kind = Kind();
    if (kind == BS_AUTOCHECKBOX) {
      check_ = check_ ? 0 : 1;
      Redraw();
    } else if (kind == BS_AUTORADIOBUTTON) {
      UncheckGroup(D(), H());
      check_ = 1;
      Redraw();
    }
    Notify(BN_CLICKED);
  }

  // Walks the parent's children in their order. With A, B, C, D, where A and D have WS_GROUP, a
  // click on C goes back to A, unchecks A and B, and stops at D. Without a WS_GROUP before the
  // button, the group starts at the first child.
  static void UncheckGroup(Desktop& d, HWND h) {
    Window* w = d.Tree().Find(h);
    Window* p = d.Tree().Find(w->parent);
    if (!p) return;
    auto& sib = p->children;
    auto at = std::find(sib.begin(), sib.end(), h);
    // The group runs from the last WS_GROUP control at or before this one to the next one.
    auto first = at;
    while (first != sib.begin() && !(d.Tree().Find(*first)->style & WS_GROUP)) --first;
    for (auto it = first; it != sib.end(); ++it) {
      Window* s = d.Tree().Find(*it);
      // The first control may carry WS_GROUP itself, as it opens this group; the next one that
      // does opens another.
      if (it != first && (s->style & WS_GROUP)) break;
      // The class is compared too, because the low style bits mean something else in other
      // classes.
      if (*it != h && (s->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON && s->className == kButtonClass) {
        // Sent as a message because each button's check lives in its own instance, which then also
        // redraws itself.
        d.Send(*it, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
  }

  UINT ItemState(const Window* w) const {
    UINT s = 0;
    if (press_.pushed) s |= ODS_SELECTED;
    if (focus_) s |= ODS_FOCUS;
    // Buttons report selection, focus and disabling only; hot-light is a menu item state.
    if (!w->Enabled()) s |= ODS_DISABLED;
    return s;
  }

  void Paint() {
    Desktop& d = D();
    const HWND h = H();
    Window* w = W();
    CPaintDC dc(w->object);
    CRect r = w->ClientRect();
    UINT kind = w->style & BS_TYPEMASK;
    if (kind == BS_OWNERDRAW) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_BUTTON;
      dis.CtlID = w->id;
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = ItemState(w);
      dis.hwndItem = h;
      dis.pDC = &dc;
      dis.rcItem = r;
      d.Send(ParentOf(w), WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
      return;
    }
    SelectFont(w, dc);
    if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
      DrawPush(dc, w, r, kind == BS_DEFPUSHBUTTON);
    } else if (kind == BS_GROUPBOX) {
      PaintBackground(d, h, WM_CTLCOLORSTATIC, dc, r, kFace);
      CRect frame(r.left, r.top + 7, r.right, r.bottom);
      dc.Draw3dRect(&frame, RGB(220, 220, 220), RGB(220, 220, 220));
      CRect text(r.left + 8, r.top, r.right - 8, r.top + 15);
      dc.DrawText(w->text, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    } else {
      PaintBackground(d, h, WM_CTLCOLORSTATIC, dc, r, kFace);
      DrawCheck(dc, w, r, kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
    }
  }

  void DrawPush(CDC& dc, const Window* w, const CRect& r, bool isDefault) {
    bool enabled = w->Enabled();
    COLORREF face = !enabled        ? RGB(204, 204, 204)
                    : press_.pushed ? RGB(204, 228, 247)
                    : hot_          ? RGB(229, 241, 251)
                                    : RGB(225, 225, 225);
    COLORREF border = (isDefault || focus_) && enabled ? RGB(0, 120, 215) : RGB(173, 173, 173);
    dc.FillSolidRect(&r, face);
    dc.Draw3dRect(&r, border, border);
    if (isDefault && enabled) {
      CRect inner = r;
      inner.DeflateRect(1, 1);
      dc.Draw3dRect(&inner, border, border);
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(enabled ? RGB(0, 0, 0) : kGrayText);
    CRect text = r;
    if (press_.pushed) text.OffsetRect(1, 1);
    dc.DrawText(w->text, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  }

  void DrawCheck(CDC& dc, const Window* w, const CRect& r, bool radio) {
    constexpr int kBox = 13;
    int top = r.top + (r.Height() - kBox) / 2;
    CRect box(r.left, top, r.left + kBox, top + kBox);
    bool enabled = w->Enabled();
    dc.FillSolidRect(&box, press_.pushed ? RGB(204, 228, 247) : RGB(255, 255, 255));
    COLORREF edge = enabled ? RGB(51, 51, 51) : kGrayText;
    dc.Draw3dRect(&box, edge, edge);
    if (check_) {
      if (radio) {
        CRect dot = box;
        dot.DeflateRect(4, 4);
        dc.FillSolidRect(&dot, edge);
      } else {
        // A tick: a short stroke down and a long one up, two pixels thick.
        for (int i = 0; i < 3; ++i) {
          dc.SetPixel(box.left + 3 + i, box.top + 6 + i, edge);
          dc.SetPixel(box.left + 3 + i, box.top + 7 + i, edge);
        }
        for (int i = 0; i < 5; ++i) {
          dc.SetPixel(box.left + 5 + i, box.top + 8 - i, edge);
          dc.SetPixel(box.left + 5 + i, box.top + 9 - i, edge);
        }
      }
    }
    if (!enabled) dc.SetTextColor(kGrayText);
    dc.SetBkMode(TRANSPARENT);
    CRect text(box.right + 4, r.top, r.right, r.bottom);
    dc.DrawText(w->text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    if (focus_) {
      CRect f = text;
      f.InflateRect(1, 0);
      dc.DrawFocusRect(&f);
    }
  }

  Press press_;
  bool hot_ = false;  // the pointer is over it
  bool focus_ = false;
  // Zero is unchecked and anything else draws the mark; BM_SETCHECK stores its value as given.
  int check_ = 0;
};

}  // namespace

std::unique_ptr<ClassProc> MakeButtonProc() { return std::make_unique<ButtonProc>(); }

}  // namespace ui
