// The button class: push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.

#include <algorithm>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"

namespace ui {

namespace {

// Input messages change the state fields and ask for a redraw, and WM_PAINT draws from those
// fields. A mouse click, the space bar and BM_CLICK all end in Clicked, which updates the check
// and tells the owner. The fields describe a single button, so each button window needs its own
// instance. An empty result leaves the message to the caller.
class ButtonProc final : public ClassProc {
public:
  std::optional<LRESULT> Handle(Desktop& d, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    Window* w = d.Tree().Find(h);
    UINT kind = w->style & BS_TYPEMASK;
    switch (msg) {
      case WM_GETDLGCODE:
        if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (kind == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
      case WM_NCHITTEST:
        // Lets the mouse through to the controls that the group box surrounds.
        if (kind == BS_GROUPBOX) return HTTRANSPARENT;
        return std::nullopt;
      case WM_ERASEBKGND: return 1;  // the paint covers the whole button
      case WM_PAINT: Paint(d, h); return 0;
      case WM_LBUTTONDOWN:
        // tracking_ lasts from the press to the release, while pushed_ follows whether the pointer
        // is over the button. The capture brings moves and the release here even from outside the
        // button.
        tracking_ = true;
        pushed_ = true;
        d.Input().SetCapture(h);
        if (d.Input().Focus() != h) d.Input().SetFocus(h);
        Redraw(d, h);
        return 0;
      case WM_MOUSEMOVE: {
        if (!hot_) {
          // One request yields one WM_MOUSELEAVE, so it is made at the first move after each
          // entry; the leave message clears hot_ for the next.
          hot_ = true;
          TRACKMOUSEEVENT tme;
          tme.dwFlags = TME_LEAVE;
          tme.hwndTrack = h;
          d.Input().TrackMouseEvent(tme);
          if (kind == BS_OWNERDRAW) Redraw(d, h);
        }
        if (tracking_) {
          // Sliding off the button lifts it and sliding back presses it again, so a release
          // outside is no click. Only a change is redrawn.
          bool inside = w->ClientRect().PtInRect(PointFromLParam(lParam));
          if (inside != pushed_) {
            pushed_ = inside;
            Redraw(d, h);
          }
        }
        return 0;
      }
      case WM_MOUSELEAVE:
        hot_ = false;
        if (kind == BS_OWNERDRAW) Redraw(d, h);
        return 0;
      case WM_LBUTTONUP: {
        if (!tracking_) return 0;
        // Cleared before the capture is released, so that a WM_CAPTURECHANGED caused by the
        // release finds no press to cancel. The result is kept in `click` because pushed_ is reset
        // too.
        tracking_ = false;
        bool click = pushed_;
        pushed_ = false;
        if (d.Input().Capture() == h) d.Input().ReleaseCapture();
        Redraw(d, h);
        // Comes last, since the owner may do anything when told, and no state is touched
        // afterwards.
        if (click) Clicked(d, h);
        return 0;
      }
      case WM_CAPTURECHANGED:
        // The capture was lost in the middle of a press, which is dropped without a click.
        if (tracking_) {
          tracking_ = false;
          pushed_ = false;
          Redraw(d, h);
        }
        return 0;
      case WM_KEYDOWN:
        // spaceDown_ filters out the repeats of a held key, and a mouse press under way keeps the
        // space bar out.
        if (wParam == VK_SPACE && !tracking_ && !spaceDown_) {
          spaceDown_ = true;
          pushed_ = true;
          Redraw(d, h);
        }
        return 0;
      case WM_KEYUP:
        // Only a press that began here clicks; the release of a space bar pressed in another
        // window does nothing.
        if (wParam == VK_SPACE && spaceDown_) {
          spaceDown_ = false;
          pushed_ = false;
          Redraw(d, h);
          Clicked(d, h);
        }
        return 0;
      case WM_CHAR: return 0;
      case WM_SETFOCUS:
        focus_ = true;
        Redraw(d, h);
        return 0;
      case WM_KILLFOCUS:
        focus_ = false;
        // The key release will go to the window that now has the focus, so the press is cancelled
        // here.
        if (spaceDown_) {
          spaceDown_ = false;
          pushed_ = false;
        }
        Redraw(d, h);
        return 0;
      case BM_GETCHECK: return check_;
      case BM_SETCHECK:
        check_ = static_cast<int>(wParam);
        Redraw(d, h);
        return 0;
      case BM_GETSTATE:
        return static_cast<UINT>(check_) | (pushed_ ? UINT(BST_PUSHED) : 0u) | (focus_ ? UINT(BST_FOCUS) : 0u);
      case BM_SETSTATE:
        pushed_ = wParam != 0;
        Redraw(d, h);
        return 0;
      case BM_SETSTYLE:
        // Replaces the low 16 bits, which hold the button styles, and keeps the window styles
        // above them.
        w->style = (w->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
        if (lParam) Redraw(d, h);
        return 0;
      // Clicks without the pressed look, the focus or the capture of a real press.
      case BM_CLICK: Clicked(d, h); return 0;
      case WM_SETTEXT:
        d.SetWindowText(h, lParam ? reinterpret_cast<const char*>(lParam) : "");
        d.Painter().Invalidate(h, nullptr, true);
        return TRUE;
      default: return std::nullopt;
    }
  }

private:
  // The click: auto boxes change first, then the owner hears BN_CLICKED.
  void Clicked(Desktop& d, HWND h) {
    Window* w = d.Tree().Find(h);
    UINT kind = w->style & BS_TYPEMASK;
    if (kind == BS_AUTOCHECKBOX) {
      // Any nonzero value clears, so a 2 set through BM_SETCHECK goes to 0 and the next click to
      // 1.
      check_ = check_ ? 0 : 1;
      Redraw(d, h);
    } else if (kind == BS_AUTORADIOBUTTON) {
      // Done before the notification, so that an owner who reads the group on BN_CLICKED finds the
      // new choice in place.
      UncheckGroup(d, h);
      check_ = 1;
      Redraw(d, h);
    }
    Notify(d, h, BN_CLICKED);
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
    if (pushed_) s |= ODS_SELECTED;
    if (focus_) s |= ODS_FOCUS;
    // Buttons report selection, focus and disabling only; hot-light is a menu item state.
    if (!w->Enabled()) s |= ODS_DISABLED;
    return s;
  }

  void Paint(Desktop& d, HWND h) {
    Window* w = d.Tree().Find(h);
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
      // The owner draws during this call; both the structure and the DC are locals, valid only
      // until it returns.
      d.Send(ParentOf(w), WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
      return;
    }
    SelectFont(w, dc);
    if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
      DrawPush(dc, w, r, kind == BS_DEFPUSHBUTTON);
    } else if (kind == BS_GROUPBOX) {
      PaintBackground(d, h, WM_CTLCOLORSTATIC, dc, r, kFace);
      // The top edge lies 7 pixels down, at the middle of the 15-pixel caption row.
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
    // Disabled wins over pressed, and pressed over hot.
    COLORREF face = !enabled  ? RGB(204, 204, 204)
                    : pushed_ ? RGB(204, 228, 247)
                    : hot_    ? RGB(229, 241, 251)
                              : RGB(225, 225, 225);
    COLORREF border = (isDefault || focus_) && enabled ? RGB(0, 120, 215) : RGB(173, 173, 173);
    dc.FillSolidRect(&r, face);
    dc.Draw3dRect(&r, border, border);
    // The default button gets a second line inside the first; focus alone only colours the outer
    // one.
    if (isDefault && enabled) {
      CRect inner = r;
      inner.DeflateRect(1, 1);
      dc.Draw3dRect(&inner, border, border);
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(enabled ? RGB(0, 0, 0) : kGrayText);
    CRect text = r;
    if (pushed_) text.OffsetRect(1, 1);
    dc.DrawText(w->text, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  }

  void DrawCheck(CDC& dc, const Window* w, const CRect& r, bool radio) {
    constexpr int kBox = 13;
    // Centres the box: a height of 21 leaves (21 - 13) / 2 = 4 pixels above it.
    int top = r.top + (r.Height() - kBox) / 2;
    CRect box(r.left, top, r.left + kBox, top + kBox);
    bool enabled = w->Enabled();
    dc.FillSolidRect(&box, pushed_ ? RGB(204, 228, 247) : RGB(255, 255, 255));
    COLORREF edge = enabled ? RGB(51, 51, 51) : kGrayText;
    dc.Draw3dRect(&box, edge, edge);
    if (check_) {
      if (radio) {
        CRect dot = box;
        // Leaves a square of 13 - 2 * 4 = 5 pixels.
        dot.DeflateRect(4, 4);
        dc.FillSolidRect(&dot, edge);
      } else {
        // A tick: a short stroke down and a long one up, two pixels thick.
        for (int i = 0; i < 3; ++i) {
          dc.SetPixel(box.left + 3 + i, box.top + 6 + i, edge);
          dc.SetPixel(box.left + 3 + i, box.top + 7 + i, edge);
        }
        // Starts where the short stroke ended, at (5, 8) in the box, and climbs to (9, 4).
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
      // One pixel more on the left and right keeps the focus frame off the text.
      f.InflateRect(1, 0);
      dc.DrawFocusRect(&f);
    }
  }

  bool pushed_ = false;
  bool tracking_ = false;
  // Kept apart from tracking_, so that a key release cannot end a mouse press or the other way
  // round.
  bool spaceDown_ = false;
  bool hot_ = false;
  bool focus_ = false;
  // Zero is unchecked and anything else draws the mark; BM_SETCHECK stores its value as given.
  int check_ = 0;
};

}  // namespace

std::unique_ptr<ClassProc> MakeButtonProc() { return std::make_unique<ButtonProc>(); }

}  // namespace ui
