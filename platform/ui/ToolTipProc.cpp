// The tooltip class: a small top-level window that shows a tool's text after the pointer rests on it.

#include <algorithm>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"

namespace ui {

namespace {

// Shows a small text window near the pointer after it has rested on a registered tool. Mouse
// messages arrive through TTM_RELAYEVENT; a move onto another tool makes it current_ and starts
// the show timer. If the pointer is on the tool when that fires, Show sizes, places and reveals
// the tip and starts the watch timer, which hides it once the pointer has left. current_ ties the
// steps together: painting, showing and the pointer test all work on that tool.
class ToolTipProc final : public ClassProc {
public:
  std::optional<LRESULT> Handle(Desktop& d, HWND h, UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      // Keeps the tip from taking the mouse away from the window under it.
      case WM_NCHITTEST: return HTTRANSPARENT;
      case WM_ERASEBKGND: return 1;
      case WM_PAINT: {
        Window* w = d.Tree().Find(h);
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
        if (d.Tree().IsVisible(h)) d.Painter().Invalidate(h, nullptr, true);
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
          // Window timers repeat, so this one is stopped at its first tick.
          d.KillTimer(h, kShowTimer);
          if (PointerOnTool(d)) Show(d, h);
        } else if (wParam == kWatchTimer && !PointerOnTool(d)) {
          Hide(d, h);
          // Forgetting the tool lets a later move back onto it start the delay again, since Relay
          // starts nothing for moves over current_.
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
    return current_ && d.Tree().IsVisible(current_) &&
           d.Tree().WindowRectOnScreen(current_).PtInRect(d.Input().CursorPos());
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
      // current_ stays set, so moving on over the clicked tool does not bring the tip back.
      Hide(d, h);
      d.KillTimer(h, kShowTimer);
    }
  }

  void Show(Desktop& d, HWND h) {
    std::string text = Text(current_);
    if (text.empty()) return;
    Window* w = d.Tree().Find(h);
    CSize size;
    {
      CClientDC dc(w->object);
      // The width is where lines wrap, 400 while no positive maximum is set. DT_CALCRECT draws
      // nothing and changes calc to the size the text needs.
      CRect calc(0, 0, maxWidth_ > 0 ? maxWidth_ : 400, 0);
      dc.DrawText(text, &calc, DT_LEFT | DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
      // The padding covers the margins of 4 and 2 pixels that WM_PAINT leaves on each side, with 2
      // to spare: a text of 90 x 13 gives 100 x 19. Change both places together.
      size = {calc.Width() + 10, calc.Height() + 6};
    }
    CPoint at = d.Input().CursorPos();
    d.SetWindowPos(h, HWND_TOPMOST, at.x, at.y + 20, size.cx, size.cy, SWP_NOACTIVATE);
    d.ShowWindow(h, SW_SHOWNA);
    // The pointer is polled every 100 ms, so hiding the tip does not depend on a relayed message
    // after it leaves the tool.
    d.SetTimer(h, kWatchTimer, 100);
  }

  void Hide(Desktop& d, HWND h) {
    d.KillTimer(h, kWatchTimer);
    if (d.Tree().IsVisible(h)) d.ShowWindow(h, SW_HIDE);
  }

  std::vector<TOOLINFO> tools_;
  HWND current_ = nullptr;
  int maxWidth_ = -1;
  bool active_ = true;
};

}  // namespace

std::unique_ptr<ClassProc> MakeToolTipProc() { return std::make_unique<ToolTipProc>(); }

}  // namespace ui
