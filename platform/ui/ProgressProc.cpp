// The progress bar class.

#include <algorithm>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"

namespace ui {

namespace {

// Keeps a range, a position and a step, and draws them as a flat bar filled from the left. The
// set, delta and step messages share one helper, which clamps the position, asks for a repaint if
// it changed and answers with the old position. WM_PAINT works the fill out afresh from the
// fields.
class ProgressProc final : public ClassProc {
public:
  std::optional<LRESULT> Handle(Desktop& d, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    auto set = [&](int pos) {
      int old = pos_;
      pos_ = std::clamp(pos, low_, high_);
      if (pos_ != old) d.Painter().Invalidate(h, nullptr, true);
      return static_cast<LRESULT>(old);
    };
    switch (msg) {
      case WM_ERASEBKGND: return 1;
      case WM_PAINT: {
        Window* w = d.Tree().Find(h);
        CPaintDC dc(w->object);
        CRect r = w->ClientRect();
        dc.FillSolidRect(&r, RGB(230, 230, 230));
        dc.Draw3dRect(&r, RGB(188, 188, 188), RGB(188, 188, 188));
        int span = std::max(1, high_ - low_);
        CRect bar = r;
        bar.DeflateRect(1, 1);
        // The fill is measured inside the one-pixel border and rounds down: with 50 pixels inside,
        // range 0 to 100 and position 33, it is 50 * 33 / 100 = 16 pixels wide.
        bar.right = bar.left + bar.Width() * (pos_ - low_) / span;
        if (!bar.IsRectEmpty()) dc.FillSolidRect(&bar, RGB(6, 176, 37));
        return 0;
      }
      case PBM_SETRANGE: {
        LRESULT old = MAKELPARAM(low_, high_);
        // Each half is read as a signed 16-bit value, so 0xFFF6 means -10.
        low_ = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        high_ = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        pos_ = std::clamp(pos_, low_, std::max(low_, high_));
        d.Painter().Invalidate(h, nullptr, true);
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
        // With range 0 to 100, position 95 and step 10, 105 becomes 5; landing exactly on 100
        // stays there.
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

}  // namespace

std::unique_ptr<ClassProc> MakeProgressProc() { return std::make_unique<ProgressProc>(); }

}  // namespace ui
