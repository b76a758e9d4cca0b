/*
 * Checks which picture, text colour and offset a PNG button picks for its state, then whether a
 * live button on the test page really paints that way. The first test feeds a table straight into
 * the pure rule function. The fixture tests attach a button, move and press a simulated pointer,
 * and read pixels back from the page. Make has to run first in each of these, because it attaches
 * the window and sets the four pictures.
 */
#include <gtest/gtest.h>

#include "quillon/controls/PngButton.h"
#include "tests/quillon/controls/ControlsFixture.h"

namespace {

using controls::ButtonLook;
using controls::ButtonPicture;
using controls::ChooseButtonLook;

constexpr COLORREF kGrey = RGB(200, 200, 200);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);

struct LookCase {
  bool disabled, selected, hover, pressed;
  ButtonLook look;
};

// Disabled beats everything and selected comes next. Pressed counts only together with hover:
// pressed alone gives Normal, pressed with hover gives Pressed.
TEST(CPNGButtonLook, FirstMatchingRuleWins) {
  const LookCase cases[] = {
      {true, true, true, true, {ButtonPicture::Disabled, kGrey, 0}},
      {true, false, true, false, {ButtonPicture::Disabled, kGrey, 0}},
      {false, true, false, false, {ButtonPicture::Pressed, kRed, 1}},
      {false, true, true, false, {ButtonPicture::Pressed, kRed, 1}},
      {false, false, false, false, {ButtonPicture::Normal, kGreen, 0}},
      {false, false, false, true, {ButtonPicture::Normal, kGreen, 0}},
      {false, false, true, true, {ButtonPicture::Pressed, kRed, 1}},
      {false, false, true, false, {ButtonPicture::Hover, kYellow, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseButtonLook(c.disabled, c.selected, c.hover, c.pressed), c.look)
        << c.disabled << c.selected << c.hover << c.pressed;
  }
}

class CPNGButtonTest : public controls_test::ControlsTest {
protected:
  void Make(const std::string& caption) {
    Attach(button_, "BUTTON", caption, BS_PUSHBUTTON, CRect(10, 10, 103, 35), 1001);
    button_.SetNormalImage(166, "PNG");
    button_.SetHoverImage(167, "PNG");
    button_.SetPressedImage(168, "PNG");
    button_.SetDisabledImage(169, "PNG");
    button_.Invalidate(FALSE);
    Pump();
  }
  // A pixel inside the picture but away from any caption.
  COLORREF Body() const { return PagePixel(12, 12); }
  // How many pixels of the button's middle row differ from the picture colour.
  int CaptionPixels(COLORREF picture) const {
    // Row 22 is the middle of a button spanning y 10 to 34, and x runs from 12 to 100, two pixels
    // inside either edge. Each comparison adds 0 or 1.
    int n = 0;
    for (int x = 12; x < 101; ++x) n += PagePixel(x, 22) != picture;
    return n;
  }

  controls::CPNGButton button_;
};

TEST_F(CPNGButtonTest, PointerOverAndAwayChangesThePicture) {
  Make("确定");
  EXPECT_EQ(Body(), RGB(0, 128, 0));
  EXPECT_GT(CaptionPixels(RGB(0, 128, 0)), 0);

  backend_->MoveTo(Screen(50, 20));
  EXPECT_TRUE(button_.Hover());
  EXPECT_EQ(Body(), RGB(0, 0, 160));

  backend_->Press(Screen(50, 20));
  EXPECT_EQ(Body(), RGB(128, 0, 0));

  // The mouse button is still down here, so this is the pressed-without-hover row of the table,
  // and the normal picture returns before the release.
  backend_->MoveTo(Screen(300, 150));
  EXPECT_FALSE(button_.Hover());
  EXPECT_EQ(Body(), RGB(0, 128, 0));
  backend_->Release(Screen(300, 150));
}

TEST_F(CPNGButtonTest, BlankCaptionDrawsOnlyThePicture) {
  Make("   ");
  EXPECT_EQ(CaptionPixels(RGB(0, 128, 0)), 0);
}

TEST_F(CPNGButtonTest, DisabledButtonUnderThePointerKeepsTheDisabledLook) {
  Make("确定");
  backend_->MoveTo(Screen(50, 20));
  // The pointer stays over the button, so hover and disabled compete and disabled has to win.
  button_.EnableWindow(FALSE);
  button_.Invalidate(FALSE);
  Pump();
  EXPECT_EQ(Body(), RGB(90, 90, 90));
}

TEST_F(CPNGButtonTest, ClickReachesTheOwner) {
  Make("确定");
  backend_->Click(Screen(50, 20));
  Pump();
  ASSERT_FALSE(page_.received.empty());
  EXPECT_EQ(page_.received.back().message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(page_.received.back().wParam, MAKEWPARAM(1001, BN_CLICKED));
}

TEST_F(CPNGButtonTest, MissingResourceKeepsThePreviousPicture) {
  Make("");
  const CImage* before = button_.Picture(ButtonPicture::Normal);
  // A failed load must leave the old picture object in place, hence the comparison by address.
  button_.SetNormalImage(999, "PNG");
  EXPECT_EQ(button_.Picture(ButtonPicture::Normal), before);
  button_.SetNormalImage(167, "PNG");
  EXPECT_NE(button_.Picture(ButtonPicture::Normal), before);
}

}  // namespace
