// The trackbar class: a range and a position, drawn as a plain channel and thumb.

#include <algorithm>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"

namespace ui {

namespace {

// Holds a range and a position set by messages, and draws them as a channel with a thumb on it.
// The setters adjust the position to the new limit and ask for a repaint only when wParam is
// nonzero, so a caller can change several values and redraw once. WM_PAINT derives the thumb's
// place from the fields.
class TrackbarProc final : public ClassProc {
public:
  std::optional<LRESULT> Handle(Desktop& d, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_ERASEBKGND: return 1;
      case WM_PAINT: {
        Window* w = d.Tree().Find(h);
        CPaintDC dc(w->object);
        CRect r = w->ClientRect();
        PaintBackground(d, h, WM_CTLCOLORSTATIC, dc, r, kFace);
        int mid = r.top + r.Height() / 2;
        CRect channel(r.left + 5, mid - 2, r.right - 5, mid + 2);
        dc.FillSolidRect(&channel, RGB(214, 214, 214));
        // At least 1, so an empty range does not divide by zero.
        int span = std::max(1, max_ - min_);
        // In a client area 110 wide the channel runs from 5 to 105; position 25 in 0 to 100 gives
        // x = 5 + 100 * 25 / 100 = 30.
        int x = channel.left + channel.Width() * (pos_ - min_) / span;
        CRect thumb(x - 5, r.top + 2, x + 6, r.bottom - 2);
        dc.FillSolidRect(&thumb, RGB(0, 120, 215));
        return 0;
      }
      case TBM_SETRANGEMIN:
        min_ = static_cast<int>(lParam);
        pos_ = std::max(pos_, min_);
        if (wParam) d.Painter().Invalidate(h, nullptr, true);
        return 0;
      case TBM_SETRANGEMAX:
        max_ = static_cast<int>(lParam);
        pos_ = std::min(pos_, max_);
        if (wParam) d.Painter().Invalidate(h, nullptr, true);
        return 0;
      case TBM_GETRANGEMIN: return min_;
      case TBM_GETRANGEMAX: return max_;
      case TBM_SETPOS:
        // The ends are set one at a time, so min_ can be above max_ for a while; clamp needs
        // ordered bounds, and the result is then min_.
        pos_ = std::clamp(static_cast<int>(lParam), min_, std::max(min_, max_));
        if (wParam) d.Painter().Invalidate(h, nullptr, true);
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

}  // namespace

std::unique_ptr<ClassProc> MakeTrackbarProc() { return std::make_unique<TrackbarProc>(); }

}  // namespace ui
