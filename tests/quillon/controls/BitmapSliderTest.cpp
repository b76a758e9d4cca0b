/*
 * Checks a slider drawn from bitmaps, from its arithmetic up to the messages it posts. The two
 * conversion tests pin the mapping between positions and pixels, and the fixture then puts a real
 * slider with range 1 to 11 on the recording page. Mouse and key input goes in through the
 * headless backend, and the results are read back as position, screen pixels and the notifications
 * the page received. Pixel numbers in the input tests follow from the conversions, for a channel
 * 270 wide and a thumb 13 wide.
 */
#include <gtest/gtest.h>

#include "quillon/controls/BitmapSlider.h"
#include "tests/quillon/controls/ControlsFixture.h"

namespace {

using controls::CBitmapSlider;
using controls::SliderPixelFromPos;
using controls::SliderPosFromPixel;
using controls::WM_SLIDER_MOVED;
using controls::WM_SLIDER_MOVING;
using controls_test::Notification;

// Both conversion tests share this layout: the first computes pixel from pos, the second pos from
// pixel.
struct ConversionCase {
  int pos, minimum, maximum, width, thumb;
  int pixel;
};

// The centre travels width - thumb = 257 pixels, starting at 6. Position 2 of 1..11 lies at 6 + 1
// * 257 / 10 = 31, with the fraction dropped.
TEST(SliderConversion, PositionToThumbCentre) {
  const ConversionCase cases[] = {
      {1, 1, 11, 270, 13, 6},  {11, 1, 11, 270, 13, 263},  {6, 1, 11, 270, 13, 134}, {2, 1, 11, 270, 13, 31},
      {0, 0, 100, 244, 13, 6}, {50, 0, 100, 244, 13, 121}, {5, 5, 5, 270, 13, 6},  // an empty range stays at the first
                                                                                   // place
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SliderPixelFromPos(c.pos, c.minimum, c.maximum, c.width, c.thumb), c.pixel) << c.pos;
  }
}

// The minimum is added before the fraction is dropped: pixel 31 gives 1 + 250 / 257, cut to 1,
// while 32 gives 2. So this is no exact inverse, since position 2 is drawn at 31. Nor does it
// clamp: pixel 0 gives about 0.77, cut to 0, which is below the minimum.
TEST(SliderConversion, ThumbCentreToPositionTruncates) {
  const ConversionCase cases[] = {
      {1, 1, 11, 270, 13, 6},   {11, 1, 11, 270, 13, 263}, {1, 1, 11, 270, 13, 31}, {2, 1, 11, 270, 13, 32},
      {6, 1, 11, 270, 13, 140}, {0, 1, 11, 270, 13, 0},    {0, 0, 100, 13, 13, 50},  // a thumb as wide as the channel
                                                                                     // maps to the minimum
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SliderPosFromPixel(c.pixel, c.minimum, c.maximum, c.width, c.thumb), c.pos) << c.pixel;
  }
}

class CBitmapSliderTest : public controls_test::ControlsTest {
protected:
  static constexpr CPoint kAt{20, 50};

  CBitmapSliderTest() {
    // The 100 x 20 size is only a start; setting the channel bitmap resizes the control to 270 x
    // 25.
    Attach(slider_, "msctls_trackbar32", "", 0, CRect(kAt.x, kAt.y, kAt.x + 100, kAt.y + 20), 1005);
    EXPECT_TRUE(slider_.SetChannelBitmap(151));
    EXPECT_TRUE(slider_.SetThumbBitmap());
    slider_.minimum = 1;
    slider_.maximum = 11;
    slider_.drawFocusRect = false;
    slider_.SetPos(1);
    Pump();
    // Drops whatever the setup posted, so that each test sees only its own notifications.
    page_.received.clear();
  }
  CPoint At(int x, int y = 5) const { return Screen(kAt.x + x, kAt.y + y); }
  COLORREF Pixel(int x, int y) const { return PagePixel(kAt.x + x, kAt.y + y); }
  std::vector<Notification> Posted() const { return page_.received; }

  CBitmapSlider slider_;
};

TEST_F(CBitmapSliderTest, TakesTheChannelSize) {
  CRect r;
  slider_.GetClientRect(&r);
  EXPECT_EQ(r.Size(), CSize(270, 25));
  EXPECT_EQ(slider_.ThumbWidth(), 13);
}

TEST_F(CBitmapSliderTest, DrawsThroughWhiteAndRestoresUnderTheThumb) {
  EXPECT_EQ(Pixel(100, 13), RGB(40, 40, 40));           // channel groove
  EXPECT_EQ(Pixel(100, 3), controls_test::kPageColor);  // white channel is see-through
  EXPECT_EQ(Pixel(6, 0), RGB(255, 128, 0));             // thumb top row
  EXPECT_EQ(Pixel(0, 9), controls_test::kPageColor);    // white around the triangle
  slider_.SetPos(11);
  Pump();
  EXPECT_EQ(Pixel(6, 0), controls_test::kPageColor);  // the old place is put back
  EXPECT_EQ(Pixel(263, 0), RGB(255, 128, 0));
}

// Pixel 140 converts to 1 + 134 * 10 / 257, cut to 6. The position has already changed on the
// press, before the release.
TEST_F(CBitmapSliderTest, ClickFarFromTheThumbJumpsThereAndNotifies) {
  backend_->Press(At(140));
  EXPECT_EQ(slider_.position, 6);
  backend_->Release(At(140));
  const std::vector<Notification> expected = {{WM_SLIDER_MOVING, 1005, 6}, {WM_SLIDER_MOVED, 1005, 6}};
  EXPECT_EQ(Posted(), expected);
}

// At position 1 the thumb covers pixels 0 to 12, so a press at 8 grabs it without a jump. The
// release still reports the unchanged position.
TEST_F(CBitmapSliderTest, ClickOnTheThumbPostsOnlyMoved) {
  backend_->Press(At(8));
  backend_->Release(At(8));
  const std::vector<Notification> expected = {{WM_SLIDER_MOVED, 1005, 1}};
  EXPECT_EQ(Posted(), expected);
  EXPECT_EQ(slider_.position, 1);
}

// The pointer leaves the control on both sides, yet the drag goes on and the position stops at the
// end of the range.
TEST_F(CBitmapSliderTest, DraggingBeyondEitherEndKeepsTheThumbInside) {
  backend_->Press(At(140));
  for (int x : {400, 1000, -100, -1000}) {
    backend_->MoveTo(At(x));
    EXPECT_GE(slider_.ThumbCentre(), 6) << x;
    EXPECT_LE(slider_.ThumbCentre(), 270 - 6) << x;
    EXPECT_EQ(slider_.position, x > 0 ? 11 : 1) << x;
  }
  backend_->Release(At(-1000));
  EXPECT_FALSE(slider_.Dragging());
  // Only the last notification is compared, because the drag may post others before it.
  EXPECT_EQ(Posted().back(), (Notification{WM_SLIDER_MOVED, 1005, 1}));
}

struct KeyCase {
  int from;
  UINT key;
  int to;
};

TEST_F(CBitmapSliderTest, KeysStepClampAndNotify) {
  // A page larger than the whole range makes both page keys overshoot: 10 + 20 must stop at 11 and
  // 5 - 20 at 1.
  slider_.page = 20;
  const KeyCase cases[] = {
      {10, 0x22, 11},   // Page Down near the maximum stops there
      {5, 0x21, 1},     // Page Up
      {1, VK_HOME, 1},  // Home at the minimum
      {4, VK_END, 11}, {4, VK_LEFT, 3}, {4, VK_UP, 3}, {4, VK_RIGHT, 5}, {4, VK_DOWN, 5},
  };
  slider_.SetFocus();
  for (const auto& c : cases) {
    slider_.SetPos(c.from);
    page_.received.clear();
    backend_->KeyPress(c.key);
    EXPECT_EQ(slider_.position, c.to) << c.key;
    // A key posts a single MOVED and no MOVING, even when Home leaves the position where it was.
    const std::vector<Notification> expected = {{WM_SLIDER_MOVED, 1005, c.to}};
    EXPECT_EQ(Posted(), expected) << c.key;
  }
}

TEST_F(CBitmapSliderTest, DisabledSliderIgnoresTheMouse) {
  slider_.EnableWindow(FALSE);
  // Sent straight to the control, because Windows gives a disabled window no mouse input; this way
  // the slider's own handling is tested. Pixel 140 would otherwise move it to 6.
  slider_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(140, 5));
  slider_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(140, 5));
  Pump();
  EXPECT_EQ(slider_.position, 1);
  EXPECT_TRUE(Posted().empty());
}

}  // namespace
