// Behaviour of the built-in window classes. A control's input rules and its painting are
// separate functions; the look of each kind comes from one drawing function.

#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr COLORREF kFace = RGB(240, 240, 240);
constexpr COLORREF kGrayText = RGB(160, 160, 160);

HWND ParentOf(const Window* w) { return w->IsChild() ? w->parent : w->owner; }

void Notify(Desktop& d, HWND hwnd, UINT code) {
  Window* w = d.Find(hwnd);
  if (!w) return;
  d.Send(ParentOf(w), WM_COMMAND, MAKEWPARAM(static_cast<int>(w->id), static_cast<int>(code)),
         reinterpret_cast<LPARAM>(hwnd));
}

// Asks the parent for the control's colours (it may set the text colour and background mode on
// dc) and fills the background with the brush it gives, or the face colour when it gives none.
void PaintBackground(Desktop& d, HWND hwnd, UINT ctlMsg, CDC& dc, const CRect& rect, COLORREF fallback) {
  Window* w = d.Find(hwnd);
  auto* brush = reinterpret_cast<CBrush*>(
      d.Send(ParentOf(w), ctlMsg, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(hwnd)));
  if (brush) {
    if (!brush->IsHollow()) dc.FillSolidRect(&rect, brush->Color());
  } else {
    dc.FillSolidRect(&rect, fallback);
    dc.SetBkMode(TRANSPARENT);
  }
}

void SelectFont(Window* w, CDC& dc) {
  if (w->font && w->font->IsCreated()) dc.SelectObject(w->font);
}

void Redraw(Desktop& d, HWND hwnd) {
  if (!d.IsWindow(hwnd)) return;
  d.Invalidate(hwnd, nullptr, true);
  d.UpdateWindow(hwnd);
}

std::u32string ToUtf32(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

std::string ToUtf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Characters counted the way the programs count them: UTF-16 code units.
size_t Utf16Units(std::u32string_view s) {
  size_t n = 0;
  for (char32_t c : s) n += c >= 0x10000 ? 2 : 1;
  return n;
}

// --- Button ---------------------------------------------------------------------------

class ButtonProc final : public ClassProc {
public:
  std::optional<LRESULT> Handle(Desktop& d, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    Window* w = d.Find(h);
    UINT kind = w->style & BS_TYPEMASK;
    switch (msg) {
      case WM_GETDLGCODE:
        if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (kind == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
      case WM_NCHITTEST:
        if (kind == BS_GROUPBOX) return HTTRANSPARENT;
        return std::nullopt;
      case WM_ERASEBKGND: return 1;  // the paint covers the whole button
      case WM_PAINT: Paint(d, h); return 0;
      case WM_LBUTTONDOWN:
        tracking_ = true;
        pushed_ = true;
        d.SetCapture(h);
        if (d.GetFocus() != h) d.SetFocus(h);
        Redraw(d, h);
        return 0;
      case WM_MOUSEMOVE: {
        if (!hot_) {
          hot_ = true;
          TRACKMOUSEEVENT tme;
          tme.dwFlags = TME_LEAVE;
          tme.hwndTrack = h;
          d.TrackMouseEvent(tme);
          if (kind == BS_OWNERDRAW) Redraw(d, h);
        }
        if (tracking_) {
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
        tracking_ = false;
        bool click = pushed_;
        pushed_ = false;
        if (d.GetCapture() == h) d.ReleaseCapture();
        Redraw(d, h);
        if (click) Clicked(d, h);
        return 0;
      }
      case WM_CAPTURECHANGED:
        if (tracking_) {
          tracking_ = false;
          pushed_ = false;
          Redraw(d, h);
        }
        return 0;
      case WM_KEYDOWN:
        if (wParam == VK_SPACE && !tracking_ && !spaceDown_) {
          spaceDown_ = true;
          pushed_ = true;
          Redraw(d, h);
        }
        return 0;
      case WM_KEYUP:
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
        w->style = (w->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
        if (lParam) Redraw(d, h);
        return 0;
      case BM_CLICK: Clicked(d, h); return 0;
      case WM_SETTEXT:
        d.SetWindowText(h, lParam ? reinterpret_cast<const char*>(lParam) : "");
        d.Invalidate(h, nullptr, true);
        return TRUE;
      default: return std::nullopt;
    }
  }

private:
  // The click: auto boxes change first, then the owner hears BN_CLICKED.
  void Clicked(Desktop& d, HWND h) {
    Window* w = d.Find(h);
    UINT kind = w->style & BS_TYPEMASK;
    if (kind == BS_AUTOCHECKBOX) {
      check_ = check_ ? 0 : 1;
      Redraw(d, h);
    } else if (kind == BS_AUTORADIOBUTTON) {
      UncheckGroup(d, h);
      check_ = 1;
      Redraw(d, h);
    }
    Notify(d, h, BN_CLICKED);
  }

  static void UncheckGroup(Desktop& d, HWND h) {
    Window* w = d.Find(h);
    Window* p = d.Find(w->parent);
    if (!p) return;
    auto& sib = p->children;
    auto at = std::find(sib.begin(), sib.end(), h);
    // The group runs from the last WS_GROUP control at or before this one to the next one.
    auto first = at;
    while (first != sib.begin() && !(d.Find(*first)->style & WS_GROUP)) --first;
    for (auto it = first; it != sib.end(); ++it) {
      Window* s = d.Find(*it);
      if (it != first && (s->style & WS_GROUP)) break;
      if (*it != h && (s->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON && s->className == kButtonClass) {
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
    Window* w = d.Find(h);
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
    COLORREF face = !enabled  ? RGB(204, 204, 204)
                    : pushed_ ? RGB(204, 228, 247)
                    : hot_    ? RGB(229, 241, 251)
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
    if (pushed_) text.OffsetRect(1, 1);
    dc.DrawText(w->text, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  }

  void DrawCheck(CDC& dc, const Window* w, const CRect& r, bool radio) {
    constexpr int kBox = 13;
    int top = r.top + (r.Height() - kBox) / 2;
    CRect box(r.left, top, r.left + kBox, top + kBox);
    bool enabled = w->Enabled();
    dc.FillSolidRect(&box, pushed_ ? RGB(204, 228, 247) : RGB(255, 255, 255));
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

  bool pushed_ = false;
  bool tracking_ = false;
  bool spaceDown_ = false;
  bool hot_ = false;
  bool focus_ = false;
  int check_ = 0;
};

// --- Static ---------------------------------------------------------------------------

class StaticProc final : public ClassProc {
public:
  std::optional<LRESULT> Handle(Desktop& d, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    Window* w = d.Find(h);
    switch (msg) {
      case WM_NCHITTEST:
        // Clicks go through a static to what is under it unless it asks to hear them.
        if (!(w->style & SS_NOTIFY)) return HTTRANSPARENT;
        return std::nullopt;
      case WM_GETDLGCODE: return DLGC_STATIC;
      case WM_ERASEBKGND: return 1;
      case WM_PAINT: Paint(d, h); return 0;
      case WM_LBUTTONUP:
        if (w->style & SS_NOTIFY) Notify(d, h, 0);
        return 0;
      case WM_SETTEXT:
        d.SetWindowText(h, lParam ? reinterpret_cast<const char*>(lParam) : "");
        d.Invalidate(h, nullptr, true);
        return TRUE;
      default: return std::nullopt;
    }
  }

private:
  static void Paint(Desktop& d, HWND h) {
    Window* w = d.Find(h);
    CPaintDC dc(w->object);
    CRect r = w->ClientRect();
    if ((w->style & 0x1F) == SS_OWNERDRAW) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_STATIC;
      dis.CtlID = w->id;
      dis.itemState = w->Enabled() ? 0u : UINT(ODS_DISABLED);
      dis.hwndItem = h;
      dis.pDC = &dc;
      dis.rcItem = r;
      d.Send(ParentOf(w), WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
      return;
    }
    SelectFont(w, dc);
    PaintBackground(d, h, WM_CTLCOLORSTATIC, dc, r, kFace);
    if (!w->Enabled()) dc.SetTextColor(kGrayText);
    UINT align = (w->style & 0x1F) == SS_CENTER ? DT_CENTER : (w->style & 0x1F) == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    dc.DrawText(w->text, &r, align | DT_WORDBREAK | DT_NOPREFIX);
  }
};

// --- Edit -----------------------------------------------------------------------------

class EditProc final : public ClassProc {
public:
  std::optional<LRESULT> Handle(Desktop& d, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    Window* w = d.Find(h);
    switch (msg) {
      case WM_CREATE: text_ = ToUtf32(w->text); return std::nullopt;
      case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      case WM_ERASEBKGND: return 1;
      case WM_PAINT: Paint(d, h); return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        focus_ = msg == WM_SETFOCUS;
        Notify(d, h, focus_ ? EN_SETFOCUS : EN_KILLFOCUS);
        Redraw(d, h);
        return 0;
      case WM_LBUTTONDOWN:
        if (d.GetFocus() != h) d.SetFocus(h);
        caret_ = CaretAt(d, h, GET_X_LPARAM(lParam));
        Redraw(d, h);
        return 0;
      case WM_CHAR: OnChar(d, h, static_cast<char32_t>(wParam)); return 0;
      case WM_KEYDOWN: OnKey(d, h, static_cast<UINT>(wParam)); return 0;
      case WM_SETTEXT:
        d.SetWindowText(h, lParam ? reinterpret_cast<const char*>(lParam) : "");
        text_ = ToUtf32(w->text);
        caret_ = 0;
        scroll_ = 0;
        d.Invalidate(h, nullptr, true);
        Notify(d, h, EN_CHANGE);
        return TRUE;
      case EM_LIMITTEXT: limit_ = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE; return 0;
      case EM_GETLIMITTEXT: return static_cast<LRESULT>(limit_);
      case EM_SETREADONLY:
        if (wParam) {
          w->style |= ES_READONLY;
        } else {
          w->style &= ~static_cast<DWORD>(ES_READONLY);
        }
        d.Invalidate(h, nullptr, true);
        return TRUE;
      case EM_SETSEL:
        caret_ = std::min(text_.size(),
                          static_cast<size_t>(std::max<LPARAM>(0, lParam < 0 ? LPARAM(text_.size()) : lParam)));
        Scroll(d, h);
        d.Invalidate(h, nullptr, true);
        return 0;
      case EM_GETSEL: return MAKELPARAM(static_cast<int>(caret_), static_cast<int>(caret_));
      default: return std::nullopt;
    }
  }

private:
  void Changed(Desktop& d, HWND h) {
    d.SetWindowText(h, ToUtf8(text_));
    Scroll(d, h);
    d.Invalidate(h, nullptr, true);
    Notify(d, h, EN_CHANGE);
  }

  void OnChar(Desktop& d, HWND h, char32_t c) {
    Window* w = d.Find(h);
    if (w->style & ES_READONLY) return;
    if (c == VK_BACK) {
      if (caret_ == 0) return;
      text_.erase(--caret_, 1);
      Changed(d, h);
      return;
    }
    if (c < 0x20 || c == 0x7F) return;
    std::u32string one(1, c);
    if (Utf16Units(text_) + Utf16Units(one) > limit_) {
      Notify(d, h, EN_MAXTEXT);
      return;
    }
    std::u32string next = text_;
    next.insert(caret_, one);
    if (!(w->style & ES_AUTOHSCROLL) && Width(d, h, next) > VisibleWidth(w)) return;  // no room: refused
    text_ = std::move(next);
    ++caret_;
    Changed(d, h);
  }

  void OnKey(Desktop& d, HWND h, UINT vk) {
    Window* w = d.Find(h);
    size_t before = caret_;
    switch (vk) {
      case VK_LEFT:
        if (caret_ > 0) --caret_;
        break;
      case VK_RIGHT:
        if (caret_ < text_.size()) ++caret_;
        break;
      case VK_HOME: caret_ = 0; break;
      case VK_END: caret_ = text_.size(); break;
      case VK_DELETE:
        if (!(w->style & ES_READONLY) && caret_ < text_.size()) {
          text_.erase(caret_, 1);
          Changed(d, h);
        }
        return;
      default: return;
    }
    if (before != caret_) {
      Scroll(d, h);
      Redraw(d, h);
    }
  }

  static int VisibleWidth(const Window* w) { return std::max(0, w->ClientRect().Width() - 4); }

  int Width(Desktop& d, HWND h, std::u32string_view s) const {
    Window* w = d.Find(h);
    CClientDC dc(w->object);
    SelectFont(w, dc);
    return dc.GetTextExtent(ToUtf8(s)).cx;
  }

  // Keeps the caret in view by moving the text sideways, as far as the style allows.
  void Scroll(Desktop& d, HWND h) {
    Window* w = d.Find(h);
    if (!(w->style & ES_AUTOHSCROLL)) {
      scroll_ = 0;
      return;
    }
    int x = Width(d, h, std::u32string_view(text_).substr(0, caret_));
    int visible = VisibleWidth(w);
    if (x - scroll_ > visible) scroll_ = x - visible;
    if (x < scroll_) scroll_ = std::max(0, x - visible / 3);
  }

  size_t CaretAt(Desktop& d, HWND h, int x) const {
    for (size_t i = 0; i < text_.size(); ++i) {
      int left = Width(d, h, std::u32string_view(text_).substr(0, i));
      int right = Width(d, h, std::u32string_view(text_).substr(0, i + 1));
      if (x + scroll_ - 2 < (left + right) / 2) return i;
    }
    return text_.size();
  }

  void Paint(Desktop& d, HWND h) {
    Window* w = d.Find(h);
    CPaintDC dc(w->object);
    CRect r = w->ClientRect();
    SelectFont(w, dc);
    bool readOnly = (w->style & ES_READONLY) != 0;
    PaintBackground(d, h, readOnly || !w->Enabled() ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc, r,
                    readOnly || !w->Enabled() ? kFace : RGB(255, 255, 255));
    if (!w->Enabled()) dc.SetTextColor(kGrayText);
    dc.SetBkMode(TRANSPARENT);
    CRect text(2 - scroll_, r.top, r.right + 10000, r.bottom);
    dc.IntersectClipRect(1, 0, r.right - 1, r.bottom);
    dc.DrawText(ToUtf8(text_), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    if (focus_) {
      int x = 2 - scroll_ + Width(d, h, std::u32string_view(text_).substr(0, caret_));
      TEXTMETRIC tm;
      int height = dc.GetTextMetrics(&tm) ? tm.tmHeight : 13;
      int top = r.top + (r.Height() - height) / 2;
      dc.FillSolidRect(x, top, 1, height, RGB(0, 0, 0));
    }
  }

  std::u32string text_;
  size_t caret_ = 0;
  int scroll_ = 0;
  size_t limit_ = 30000;
  bool focus_ = false;
};

// --- Progress bar and trackbar ------------------------------------------------------------

class ProgressProc final : public ClassProc {
public:
  std::optional<LRESULT> Handle(Desktop& d, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    auto set = [&](int pos) {
      int old = pos_;
      pos_ = std::clamp(pos, low_, high_);
      if (pos_ != old) d.Invalidate(h, nullptr, true);
      return static_cast<LRESULT>(old);
    };
    switch (msg) {
      case WM_ERASEBKGND: return 1;
      case WM_PAINT: {
        Window* w = d.Find(h);
        CPaintDC dc(w->object);
        CRect r = w->ClientRect();
        dc.FillSolidRect(&r, RGB(230, 230, 230));
        dc.Draw3dRect(&r, RGB(188, 188, 188), RGB(188, 188, 188));
        int span = std::max(1, high_ - low_);
        CRect bar = r;
        bar.DeflateRect(1, 1);
        bar.right = bar.left + bar.Width() * (pos_ - low_) / span;
        if (!bar.IsRectEmpty()) dc.FillSolidRect(&bar, RGB(6, 176, 37));
        return 0;
      }
      case PBM_SETRANGE: {
        LRESULT old = MAKELPARAM(low_, high_);
        low_ = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        high_ = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        pos_ = std::clamp(pos_, low_, std::max(low_, high_));
        d.Invalidate(h, nullptr, true);
        return old;
      }
      case PBM_SETPOS: return set(static_cast<int>(wParam));
      case PBM_DELTAPOS: return set(pos_ + static_cast<int>(wParam));
      case PBM_SETSTEP: {
        int old = step_;
        step_ = static_cast<int>(wParam);
        return old;
      }
      case PBM_STEPIT: {
        int next = pos_ + step_;
        if (next > high_) next = low_ + (next - high_);  // wraps, as the control does
        return set(next);
      }
      case PBM_GETPOS: return pos_;
      default: return std::nullopt;
    }
  }

private:
  int low_ = 0;
  int high_ = 100;
  int pos_ = 0;
  int step_ = 10;
};

class TrackbarProc final : public ClassProc {
public:
  std::optional<LRESULT> Handle(Desktop& d, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_ERASEBKGND: return 1;
      case WM_PAINT: {
        Window* w = d.Find(h);
        CPaintDC dc(w->object);
        CRect r = w->ClientRect();
        PaintBackground(d, h, WM_CTLCOLORSTATIC, dc, r, kFace);
        int mid = r.top + r.Height() / 2;
        CRect channel(r.left + 5, mid - 2, r.right - 5, mid + 2);
        dc.FillSolidRect(&channel, RGB(214, 214, 214));
        int span = std::max(1, max_ - min_);
        int x = channel.left + channel.Width() * (pos_ - min_) / span;
        CRect thumb(x - 5, r.top + 2, x + 6, r.bottom - 2);
        dc.FillSolidRect(&thumb, RGB(0, 120, 215));
        return 0;
      }
      case TBM_SETRANGEMIN:
        min_ = static_cast<int>(lParam);
        pos_ = std::max(pos_, min_);
        if (wParam) d.Invalidate(h, nullptr, true);
        return 0;
      case TBM_SETRANGEMAX:
        max_ = static_cast<int>(lParam);
        pos_ = std::min(pos_, max_);
        if (wParam) d.Invalidate(h, nullptr, true);
        return 0;
      case TBM_GETRANGEMIN: return min_;
      case TBM_GETRANGEMAX: return max_;
      case TBM_SETPOS:
        pos_ = std::clamp(static_cast<int>(lParam), min_, std::max(min_, max_));
        if (wParam) d.Invalidate(h, nullptr, true);
        return 0;
      case TBM_GETPOS: return pos_;
      default: return std::nullopt;
    }
  }

private:
  int min_ = 0;
  int max_ = 100;
  int pos_ = 0;
};

// --- Tooltip --------------------------------------------------------------------------

class ToolTipProc final : public ClassProc {
public:
  std::optional<LRESULT> Handle(Desktop& d, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_NCHITTEST: return HTTRANSPARENT;
      case WM_ERASEBKGND: return 1;
      case WM_PAINT: {
        Window* w = d.Find(h);
        CPaintDC dc(w->object);
        CRect r = w->ClientRect();
        dc.FillSolidRect(&r, RGB(255, 255, 225));
        dc.Draw3dRect(&r, RGB(118, 118, 118), RGB(118, 118, 118));
        dc.SetBkMode(TRANSPARENT);
        CRect text = r;
        text.DeflateRect(4, 2);
        dc.DrawText(Text(current_), &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        return 0;
      }
      case TTM_ADDTOOL: {
        auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
        if (!info) return FALSE;
        tools_.push_back(*info);
        return TRUE;
      }
      case TTM_UPDATETIPTEXT: {
        auto* info = reinterpret_cast<const TOOLINFO*>(lParam);
        if (!info) return 0;
        for (auto& t : tools_) {
          if (t.hwnd == info->hwnd) t.text = info->text;
        }
        if (d.IsWindowVisible(h)) d.Invalidate(h, nullptr, true);
        return 0;
      }
      case TTM_GETTEXT: {
        auto* info = reinterpret_cast<TOOLINFO*>(lParam);
        if (info) info->text = Text(info->hwnd);
        return 0;
      }
      case TTM_SETMAXTIPWIDTH: {
        int old = maxWidth_;
        maxWidth_ = static_cast<int>(lParam);
        return old;
      }
      case TTM_ACTIVATE:
        active_ = wParam != 0;
        if (!active_) Hide(d, h);
        return 0;
      case TTM_RELAYEVENT:
        if (auto* m = reinterpret_cast<const MSG*>(lParam)) Relay(d, h, *m);
        return 0;
      case WM_TIMER:
        if (wParam == kShowTimer) {
          d.KillTimer(h, kShowTimer);
          if (PointerOnTool(d)) Show(d, h);
        } else if (wParam == kWatchTimer && !PointerOnTool(d)) {
          Hide(d, h);
          current_ = nullptr;
        }
        return 0;
      default: return std::nullopt;
    }
  }

private:
  static constexpr UINT_PTR kShowTimer = 1;
  static constexpr UINT_PTR kWatchTimer = 2;

  std::string Text(HWND tool) const {
    for (const auto& t : tools_) {
      if (t.hwnd == tool) return t.text;
    }
    return {};
  }

  bool PointerOnTool(Desktop& d) const {
    return current_ && d.IsWindowVisible(current_) && d.WindowRectOnScreen(current_).PtInRect(d.CursorPos());
  }

  void Relay(Desktop& d, HWND h, const MSG& m) {
    if (!active_) return;
    bool known = std::any_of(tools_.begin(), tools_.end(), [&](const TOOLINFO& t) { return t.hwnd == m.hwnd; });
    if (m.message == WM_MOUSEMOVE && known) {
      if (current_ != m.hwnd) {
        Hide(d, h);
        current_ = m.hwnd;
        d.SetTimer(h, kShowTimer, kToolTipDelayMs);
      }
    } else if (m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_LBUTTONUP) {
      Hide(d, h);
      d.KillTimer(h, kShowTimer);
    }
  }

  void Show(Desktop& d, HWND h) {
    std::string text = Text(current_);
    if (text.empty()) return;
    Window* w = d.Find(h);
    CSize size;
    {
      CClientDC dc(w->object);
      CRect calc(0, 0, maxWidth_ > 0 ? maxWidth_ : 400, 0);
      dc.DrawText(text, &calc, DT_LEFT | DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
      size = {calc.Width() + 10, calc.Height() + 6};
    }
    CPoint at = d.CursorPos();
    d.SetWindowPos(h, HWND_TOPMOST, at.x, at.y + 20, size.cx, size.cy, SWP_NOACTIVATE);
    d.ShowWindow(h, SW_SHOWNA);
    d.SetTimer(h, kWatchTimer, 100);
  }

  void Hide(Desktop& d, HWND h) {
    d.KillTimer(h, kWatchTimer);
    if (d.IsWindowVisible(h)) d.ShowWindow(h, SW_HIDE);
  }

  std::vector<TOOLINFO> tools_;
  HWND current_ = nullptr;
  int maxWidth_ = -1;
  bool active_ = true;
};

// --- Dialog ---------------------------------------------------------------------------

class DialogProc final : public ClassProc {
public:
  std::optional<LRESULT> Handle(Desktop& d, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_ERASEBKGND: {
        auto* dc = reinterpret_cast<CDC*>(wParam);
        Window* w = d.Find(h);
        auto* brush = reinterpret_cast<CBrush*>(d.Send(h, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(h)));
        CRect r = w->ClientRect();
        if (!brush) {
          dc->FillSolidRect(&r, kFace);
        } else if (!brush->IsHollow()) {
          dc->FillSolidRect(&r, brush->Color());
        }
        return 1;
      }
      case WM_CLOSE: d.Send(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); return 0;
      case WM_GETDLGCODE: return 0;
      default: return std::nullopt;
    }
  }
};

}  // namespace

std::unique_ptr<ClassProc> MakeBuiltinClassProc(const std::string& className) {
  if (className == kButtonClass) return std::make_unique<ButtonProc>();
  if (className == kStaticClass) return std::make_unique<StaticProc>();
  if (className == kEditClass) return std::make_unique<EditProc>();
  if (className == kProgressClass) return std::make_unique<ProgressProc>();
  if (className == kTrackbarClass) return std::make_unique<TrackbarProc>();
  if (className == kToolTipClass) return std::make_unique<ToolTipProc>();
  if (className == kDialogClass) return std::make_unique<DialogProc>();
  return nullptr;
}

}  // namespace ui

// --- Wrappers ---------------------------------------------------------------------------

BOOL CButton::Create(std::string_view caption, DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  return CWnd::Create(ui::kButtonClass, caption, style, rect, parent, id);
}

BOOL CButton::OnChildNotify(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
  if (msg == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result) *result = TRUE;
    return TRUE;
  }
  return FALSE;
}

BOOL CStatic::Create(std::string_view text, DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  return CWnd::Create(ui::kStaticClass, text, style, rect, parent, id);
}

BOOL CEdit::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  return CWnd::Create(ui::kEditClass, "", style, rect, parent, id);
}

void CEdit::GetSel(int& start, int& end) const {
  LRESULT r = SendMessage(EM_GETSEL);
  start = LOWORD(static_cast<std::uintptr_t>(r));
  end = HIWORD(static_cast<std::uintptr_t>(r));
}

BOOL CProgressCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  return CWnd::Create(ui::kProgressClass, "", style, rect, parent, id);
}

BOOL CSliderCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  return CWnd::Create(ui::kTrackbarClass, "", style, rect, parent, id);
}

void CSliderCtrl::SetRange(int min, int max, BOOL redraw) {
  SendMessage(TBM_SETRANGEMIN, FALSE, min);
  SendMessage(TBM_SETRANGEMAX, redraw, max);
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ui::kToolTipClass, "", WS_POPUP | style, CRect(0, 0, 1, 1), parent,
                  0);
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, std::string_view text) {
  if (!tool) return FALSE;
  TOOLINFO info{tool->m_hWnd, std::string(text)};
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::UpdateTipText(std::string_view text, CWnd* tool) {
  if (!tool) return;
  TOOLINFO info{tool->m_hWnd, std::string(text)};
  SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
}

std::string CToolTipCtrl::GetText(CWnd* tool) const {
  TOOLINFO info{tool ? tool->m_hWnd : nullptr, {}};
  SendMessage(TTM_GETTEXT, 0, reinterpret_cast<LPARAM>(&info));
  return info.text;
}
