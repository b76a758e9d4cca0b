// The edit class: one line of text with a caret and a selection, limited in UTF-16 units.

#include <algorithm>

#include "platform/sys/Utf8.h"
#include "platform/ui/ControlProc.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"

namespace ui {

namespace {

// Behind selected text; the text keeps its colour.
constexpr COLORREF kSelectionBack = RGB(173, 214, 255);

class EditProc final : public ControlProc {
private:
  Result OnCreate() override {
    text_ = sys::DecodeUtf8(W()->text);
    return kDefault;
  }
  Result OnGetDlgCode() override { return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS; }
  Result OnEraseBkgnd() override { return 1; }
  Result OnPaint() override {
    Paint();
    return 0;
  }
  Result OnSetFocus() override { return FocusChanged(true); }
  Result OnKillFocus() override { return FocusChanged(false); }
  Result OnLButtonDown(CPoint at) override {
    if (D().Input().Focus() != H()) D().Input().SetFocus(H());
    caret_ = CaretAt(at.x);
    anchor_ = caret_;
    Redraw();
    return 0;
  }
  Result OnChar(char32_t c) override {
    TypeChar(c);
    return 0;
  }
  Result OnKeyDown(UINT vk) override {
    PressKey(vk);
    return 0;
  }
  // New text starts with the caret at its start and nothing selected.
  Result OnSetText(std::string_view text) override {
    ShowText(text);
    text_ = sys::DecodeUtf8(W()->text);
    caret_ = anchor_ = 0;
    scroll_ = 0;
    Notify(EN_CHANGE);
    return TRUE;
  }

  Result OnClassMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    Window* w = W();
    switch (msg) {
      case EM_LIMITTEXT: limit_ = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE; return 0;
      case EM_GETLIMITTEXT: return static_cast<LRESULT>(limit_);
      case EM_SETREADONLY:
        if (wParam) {
          w->style |= ES_READONLY;
        } else {
          w->style &= ~static_cast<DWORD>(ES_READONLY);
        }
        D().Painter().Invalidate(H(), nullptr, true);
        return TRUE;
      case EM_SETSEL: {
        // (start, end) selects from start to end, the caret at end; an end of -1 is the end
        // of the text, so (0, -1) selects everything; a start of -1 only drops the selection.
        auto position = [&](std::intptr_t v) { return v < 0 ? text_.size() : std::min(text_.size(), size_t(v)); };
        const auto start = static_cast<std::intptr_t>(static_cast<int>(wParam));
        if (start >= 0) {
          anchor_ = position(start);
          caret_ = position(static_cast<std::intptr_t>(lParam));
        } else {
          anchor_ = caret_;
        }
        Scroll();
        D().Painter().Invalidate(H(), nullptr, true);
        return 0;
      }
      case EM_GETSEL: return MAKELPARAM(static_cast<int>(SelectionStart()), static_cast<int>(SelectionEnd()));
      default: return kDefault;
    }
  }

  Result FocusChanged(bool focus) {
    focus_ = focus;
    Notify(focus_ ? EN_SETFOCUS : EN_KILLFOCUS);
    Redraw();
    return 0;
  }

  size_t SelectionStart() const { return std::min(anchor_, caret_); }
  size_t SelectionEnd() const { return std::max(anchor_, caret_); }
  // Takes the selected text out; false when nothing was selected.
  bool EraseSelection() {
    if (anchor_ == caret_) return false;
    // With "hello", anchor 1 and caret 4, three characters go from position 1, which leaves "ho"
    // with both ends at 1.
    text_.erase(SelectionStart(), SelectionEnd() - SelectionStart());
    caret_ = anchor_ = SelectionStart();
    return true;
  }

  void Changed() {
    D().SetWindowText(H(), sys::EncodeUtf8(text_));
    Scroll();
    D().Painter().Invalidate(H(), nullptr, true);
    Notify(EN_CHANGE);
  }

  // Backspace takes the selection or the character before the caret; a typed character
  // replaces the selection.
  void TypeChar(char32_t c) {
    Window* w = W();
    if (w->style & ES_READONLY) return;
    if (c == VK_BACK) {
      if (!EraseSelection()) {
        if (caret_ == 0) return;
        text_.erase(--caret_, 1);
        anchor_ = caret_;
      }
      Changed();
      return;
    }
    if (c < 0x20 || c == 0x7F) return;
    std::u32string next = text_;
    next.erase(SelectionStart(), SelectionEnd() - SelectionStart());
    const size_t at = SelectionStart();
    std::u32string one(1, c);
    if (sys::Utf16Length(next) + sys::Utf16Length(one) > limit_) {
      Notify(EN_MAXTEXT);
      return;
    }
    next.insert(at, one);
    if (!(w->style & ES_AUTOHSCROLL) && Width(next) > VisibleWidth(w)) return;  // no room: refused
    text_ = std::move(next);
    caret_ = anchor_ = at + 1;
    Changed();
  }

  // The caret keys, and Delete, which takes the selection or the character after the caret.
  void PressKey(UINT vk) {
    Window* w = W();
    size_t before = caret_;
    const bool selected = anchor_ != caret_;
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
        if (w->style & ES_READONLY) return;
        if (!EraseSelection()) {
          if (caret_ >= text_.size()) return;
          text_.erase(caret_, 1);
        }
        Changed();
        return;
      default: return;
    }
    anchor_ = caret_;
    if (before != caret_ || selected) {
      Scroll();
      Redraw();
    }
  }

  // The text starts 2 pixels from the left edge, and the same margin is kept on the right.
  static int VisibleWidth(const Window* w) { return std::max(0, w->ClientRect().Width() - 4); }

  int Width(std::u32string_view s) const {
    Window* w = W();
    CClientDC dc(w->object);
    SelectFont(w, dc);
    return dc.GetTextExtent(sys::EncodeUtf8(s)).cx;
  }

  // Keeps the caret in view by moving the text sideways, as far as the style allows.
  void Scroll() {
    Window* w = W();
    if (!(w->style & ES_AUTOHSCROLL)) {
      scroll_ = 0;
      return;
    }
    int x = Width(std::u32string_view(text_).substr(0, caret_));
    int visible = VisibleWidth(w);
    if (x - scroll_ > visible) scroll_ = x - visible;
    if (x < scroll_) scroll_ = std::max(0, x - visible / 3);
  }

  size_t CaretAt(int x) const {
    for (size_t i = 0; i < text_.size(); ++i) {
      int left = Width(std::u32string_view(text_).substr(0, i));
      int right = Width(std::u32string_view(text_).substr(0, i + 1));
      if (x + scroll_ - 2 < (left + right) / 2) return i;
    }
    return text_.size();
  }

  void Paint() {
    Window* w = W();
    CPaintDC dc(w->object);
    CRect r = w->ClientRect();
    SelectFont(w, dc);
    bool readOnly = (w->style & ES_READONLY) != 0;
    PaintBackground(D(), H(), readOnly || !w->Enabled() ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc, r,
                    readOnly || !w->Enabled() ? kFace : RGB(255, 255, 255));
    if (!w->Enabled()) dc.SetTextColor(kGrayText);
    dc.SetBkMode(TRANSPARENT);
    CRect text(2 - scroll_, r.top, r.right + 10000, r.bottom);
    dc.IntersectClipRect(1, 0, r.right - 1, r.bottom);
    if (focus_ && anchor_ != caret_) {
      const std::u32string_view all(text_);
      const int left = 2 - scroll_ + Width(all.substr(0, SelectionStart()));
      const int right = 2 - scroll_ + Width(all.substr(0, SelectionEnd()));
      dc.FillSolidRect(left, r.top + 1, right - left, r.Height() - 2, kSelectionBack);
    }
    dc.DrawText(sys::EncodeUtf8(text_), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    if (focus_) {
      int x = 2 - scroll_ + Width(std::u32string_view(text_).substr(0, caret_));
      TEXTMETRIC tm;
      int height = dc.GetTextMetrics(&tm) ? tm.tmHeight : 13;
      int top = r.top + (r.Height() - height) / 2;
      dc.FillSolidRect(x, top, 1, height, RGB(0, 0, 0));
    }
  }

  std::u32string text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;  // the other end of the selection; equal to the caret when none
  int scroll_ = 0;
  size_t limit_ = 30000;
  bool focus_ = false;
};

}  // namespace

// The text and caret are members, so each edit window needs an object of its own.
std::unique_ptr<ClassProc> MakeEditProc() { return std::make_unique<EditProc>(); }

}  // namespace ui
