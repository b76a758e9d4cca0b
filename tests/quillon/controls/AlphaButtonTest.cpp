#include <gtest/gtest.h>

#include "platform/ui/PaintDC.h"
#include "quillon/controls/AlphaButton.h"
#include "quillon/controls/LeaveFlags.h"
#include "tests/quillon/controls/ControlsFixture.h"

namespace {

using controls::CAlphaButton;
using controls_test::kPageColor;

class CAlphaButtonTest : public controls_test::ControlsTest {
protected:
  void Make(CAlphaButton& button, const CRect& rect, UINT id, std::uint8_t alpha = 200) {
    Attach(button, "BUTTON", "左键", BS_PUSHBUTTON, rect, id);
    button.fillAlpha = alpha;
    button.frameAlpha = alpha;
    button.ShowWindow(SW_SHOW);
    Pump();
  }
  void Repaint(CAlphaButton& button) {
    button.Invalidate(FALSE);
    Pump();
  }
};

TEST_F(CAlphaButtonTest, StartsHiddenUntilTheOwnerShowsIt) {
  CAlphaButton button;
  Attach(button, "BUTTON", "左键", BS_PUSHBUTTON, CRect(10, 10, 110, 40), 1001);
  EXPECT_FALSE(button.IsWindowVisible());
  EXPECT_EQ(button.ToolTip().GetText(&button), "左键");
}

// The box is translucent: a repaint of the button repaints the page under it first, so it
// blends over the page every time and never over its own previous paint.
TEST_F(CAlphaButtonTest, EachRepaintBlendsOverThePageUnderIt) {
  CAlphaButton button;
  Make(button, CRect(10, 10, 110, 40), 1001);
  // Black at alpha 200 over the page: channel * 55 / 255.
  const COLORREF once = PagePixel(13, 13);
  EXPECT_EQ(once, RGB(2, 13, 24));
  for (int i = 0; i < 3; ++i) Repaint(button);
  EXPECT_EQ(PagePixel(13, 13), once);
}

TEST_F(CAlphaButtonTest, ZeroAlphaShowsOnlyTheCaption) {
  CAlphaButton button;
  Make(button, CRect(10, 10, 110, 40), 1001, 0);
  EXPECT_EQ(PagePixel(10, 10), kPageColor);
  EXPECT_EQ(PagePixel(13, 13), kPageColor);
  int caption = 0;
  for (int x = 10; x < 110; ++x) {
    for (int y = 10; y < 40; ++y) caption += PagePixel(x, y) != kPageColor;
  }
  EXPECT_GT(caption, 0);
}

TEST_F(CAlphaButtonTest, FrameTurnsYellowUnderThePointerAndStatesFollowTheMouse) {
  CAlphaButton button;
  Make(button, CRect(10, 10, 110, 40), 1001, 255);
  EXPECT_EQ(PagePixel(50, 10), RGB(255, 255, 255));
  backend_->MoveTo(Screen(50, 20));
  EXPECT_EQ(button.State(), CAlphaButton::kHover);
  EXPECT_EQ(PagePixel(50, 10), RGB(255, 255, 0));
  backend_->Press(Screen(50, 20));
  EXPECT_EQ(button.State(), CAlphaButton::kPressed);
  backend_->Release(Screen(50, 20));
  EXPECT_EQ(button.State(), CAlphaButton::kHover);
  backend_->MoveTo(Screen(300, 150));
  EXPECT_EQ(button.State(), CAlphaButton::kNormal);
  EXPECT_EQ(PagePixel(50, 10), RGB(255, 255, 255));
}

TEST_F(CAlphaButtonTest, LeaveRequestIsSharedByAllButtons) {
  CAlphaButton first, second;
  Make(first, CRect(10, 10, 110, 40), 1001);
  Make(second, CRect(110, 10, 210, 40), 1002);
  first.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(first.State(), CAlphaButton::kHover);
  // The pointer reaches the second before the first has heard its leave.
  second.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(second.State(), CAlphaButton::kNormal);
  first.SendMessage(WM_MOUSELEAVE);
  second.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(6, 5));
  EXPECT_EQ(second.State(), CAlphaButton::kHover);
}

TEST_F(CAlphaButtonTest, SetCaptionUpdatesTextAndTooltip) {
  CAlphaButton button;
  Make(button, CRect(10, 10, 110, 40), 1001);
  button.SetCaption("复制");
  EXPECT_EQ(button.GetWindowText(), "复制");
  EXPECT_EQ(button.ToolTip().GetText(&button), "复制");
}

TEST_F(CAlphaButtonTest, MovingDrawsTheSavedBackgroundThenSavesTheNewPlace) {
  CAlphaButton button;
  Make(button, CRect(10, 10, 110, 40), 1001);
  // First move: nothing saved yet; the page's pixels at the new place are kept, then the
  // button paints there.
  button.MoveWindow(10, 60, 100, 30);
  Pump();
  EXPECT_NE(PagePixel(13, 63), kPageColor);
  {
    CClientDC dc(&page_);
    dc.FillSolidRect(10, 100, 100, 30, RGB(255, 0, 0));
  }
  // The next move first draws what was saved (plain page) where the button now is.
  button.SetWindowPos(nullptr, 10, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
  EXPECT_EQ(PagePixel(13, 103), kPageColor);
  // A call that neither moves nor resizes changes nothing.
  {
    CClientDC dc(&page_);
    dc.FillSolidRect(10, 100, 100, 30, RGB(255, 0, 0));
  }
  button.SetWindowPos(nullptr, 10, 100, 100, 30, SWP_NOZORDER | SWP_NOREDRAW);
  EXPECT_EQ(PagePixel(13, 103), RGB(255, 0, 0));
}

}  // namespace
