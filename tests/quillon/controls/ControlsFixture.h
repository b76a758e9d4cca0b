#pragma once
// A headless desktop with one page window that paints itself in a plain colour and records
// what its controls tell it, plus helpers to make template controls and take them over.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/HeadlessBackend.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Wnd.h"

namespace controls_test {

constexpr COLORREF kPageColor = RGB(10, 60, 110);
// Where the page's client area lies on the screen.
constexpr CPoint kPageOrigin{100, 100};

struct Notification {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool operator==(const Notification&) const = default;
};
void PrintTo(const Notification& n, std::ostream* os);

// The page: fills itself with kPageColor, records WM_COMMAND and WM_USER-range messages.
class Page : public CWnd {
public:
  std::vector<Notification> received;
  // Runs on each BN_CLICKED, before it is recorded.
  std::function<void(UINT id)> onClick;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

class ControlsTest : public ::testing::Test {
protected:
  ControlsTest();
  ~ControlsTest() override;

  // A template control of the given window class at `rect` (page client coordinates),
  // visible, then taken over by `control`.
  void Attach(CWnd& control, const char* windowClass, const std::string& text, DWORD style, const CRect& rect, UINT id);
  void Pump() { desktop_->PumpPending(); }
  // The page's pixel at client (x, y), as the screen shows it.
  COLORREF PagePixel(int x, int y) const;
  CPoint Screen(int x, int y) const { return {kPageOrigin.x + x, kPageOrigin.y + y}; }

  sys::ManualClock clock_;
  headless::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<ui::Desktop> desktop_;
  Page page_;
  int messageBoxes_ = 0;
  std::string lastMessageBoxText_;
};

}  // namespace controls_test
