// The tooltip class: a small top-level window that shows a tool's text after the pointer rests on it.

#include <algorithm>
#include <utility>

#include "platform/ui/ControlProc.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"

namespace ui {

namespace {

// Follows one tool at a time, held in current_. Relayed mouse moves choose the tool and start the
// show timer; when that fires with the pointer still on the tool, Show places the tip and starts
// the watch timer, which polls until the pointer has left. Tools are told apart by window handle
// alone.
class ToolTipProc final : public ControlProc {
private:
  Result OnNcHitTest() override { return HTTRANSPARENT; }
  Result OnEraseBkgnd() override { return 1; }
  Result OnPaint() override {
    Window* w = W();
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
  // The show timer ends the delay; the watch timer hides the tip once the pointer is off the tool.
  Result OnTimer(UINT_PTR id) override {
    if (id == kShowTimer) {
      // Window timers repeat, so the show timer is stopped at its first tick.
      D().KillTimer(H(), kShowTimer);
      if (PointerOnTool()) Show();
    } else if (id == kWatchTimer && !PointerOnTool()) {
      Hide();
      current_ = nullptr;
    }
    return 0;
  }

  Result OnClassMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case TTM_ADDTOOL: return AddTool(reinterpret_cast<const TOOLINFO*>(lParam));
      case TTM_UPDATETIPTEXT: UpdateTipText(reinterpret_cast<const TOOLINFO*>(lParam)); return 0;
      case TTM_GETTEXT:
        if (auto* info = reinterpret_cast<TOOLINFO*>(lParam)) info->text = Text(info->hwnd);
        return 0;
      // Answers with the previous width, which is -1 before the first call.
      case TTM_SETMAXTIPWIDTH: return std::exchange(maxWidth_, static_cast<int>(lParam));
      case TTM_ACTIVATE:
        active_ = wParam != 0;
        if (!active_) Hide();
        return 0;
      case TTM_RELAYEVENT:
        if (auto* m = reinterpret_cast<const MSG*>(lParam)) Relay(*m);
        return 0;
      default: return kDefault;
    }
  }

  LRESULT AddTool(const TOOLINFO* info) {
    if (!info) return FALSE;
    // A tool added twice is kept twice. Text finds the first entry, and UpdateTipText changes
    // every entry of that window, so they stay alike after an update.
    tools_.push_back(*info);
    return TRUE;
  }

  void UpdateTipText(const TOOLINFO* info) {
    if (!info) return;
    for (auto& t : tools_) {
      if (t.hwnd == info->hwnd) t.text = info->text;
    }
    if (D().Tree().IsVisible(H())) D().Painter().Invalidate(H(), nullptr, true);
  }

  static constexpr UINT_PTR kShowTimer = 1;
  static constexpr UINT_PTR kWatchTimer = 2;

  std::string Text(HWND tool) const {
    for (const auto& t : tools_) {
      if (t.hwnd == tool) return t.text;
    }
    return {};
  }

  bool PointerOnTool() const {
    // Tested in this order so that a null current_ never reaches the tree lookups.
    return current_ && D().Tree().IsVisible(current_) &&
           D().Tree().WindowRectOnScreen(current_).PtInRect(D().Input().CursorPos());
  }

  void Relay(const MSG& m) {
    if (!active_) return;
    bool known = std::any_of(tools_.begin(), tools_.end(), [&](const TOOLINFO& t) { return t.hwnd == m.hwnd; });
    if (m.message == WM_MOUSEMOVE && known) {
      // Moves within the same tool do not restart the delay. After a click current_ still names
      // the tool, so further moves over it do not bring the tip back.
      if (current_ != m.hwnd) {
        Hide();
        current_ = m.hwnd;
        D().SetTimer(H(), kShowTimer, kToolTipDelayMs);
      }
    } else if (m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_LBUTTONUP) {
      Hide();
      D().KillTimer(H(), kShowTimer);
    }
  }

  void Show() {
    std::string text = Text(current_);
    // A tool without text gets no window and no watch timer.
    if (text.empty()) return;
    Window* w = W();
    CSize size;
    {
      // In its own block, so the measuring DC is gone before the window is moved and shown.
      CClientDC dc(w->object);
      CRect calc(0, 0, maxWidth_ > 0 ? maxWidth_ : 400, 0);
      dc.DrawText(text, &calc, DT_LEFT | DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
      // Covers the margins OnPaint takes off, 8 across and 4 down, with 2 pixels to spare each
      // way: a text of 100 x 13 gives 110 x 19.
      size = {calc.Width() + 10, calc.Height() + 6};
    }
    CPoint at = D().Input().CursorPos();
    // Placed 20 pixels below the pointer and not activated, so the focus stays where it is.
    D().SetWindowPos(H(), HWND_TOPMOST, at.x, at.y + 20, size.cx, size.cy, SWP_NOACTIVATE);
    D().ShowWindow(H(), SW_SHOWNA);
    D().SetTimer(H(), kWatchTimer, 100);
  }

  void Hide() {
    // Stopped even when the tip is hidden already; Show starts it again.
    D().KillTimer(H(), kWatchTimer);
    if (D().Tree().IsVisible(H())) D().ShowWindow(H(), SW_HIDE);
  }

  std::vector<TOOLINFO> tools_;
  HWND current_ = nullptr;
  // Zero or less means no limit was set, and Show then wraps at 400 pixels.
  int maxWidth_ = -1;
  bool active_ = true;
};

}  // namespace

std::unique_ptr<ClassProc> MakeToolTipProc() { return std::make_unique<ToolTipProc>(); }

}  // namespace ui
