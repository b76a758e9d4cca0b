/*
 * Drives an owner-painted check box through mouse, keyboard and paint, and compares its state
 * number, the pictures it draws and what its owner is told. In the state tables 1 is unchecked, 2
 * is hover and 3 is checked. Mouse messages move the state, painting turns state and item flags
 * into an ordered list of layers, and the owner hears of a click separately. Make attaches a box
 * and assigns its picture ids before the first pumped paint.
 */
#include <gtest/gtest.h>

#include "quillon/controls/LeaveFlags.h"
#include "quillon/controls/PngCheckRadio.h"
#include "tests/quillon/controls/ControlsFixture.h"

namespace {

using controls::PNGCheckRadio;
using Layer = PNGCheckRadio::Layer;

class PNGCheckRadioTest : public controls_test::ControlsTest {
protected:
  // The box is a parameter so that one test can place a second one beside box_. The state is left
  // alone, so a new box starts with its own default, unchecked.
  void Make(PNGCheckRadio& box, const CRect& rect, UINT id) {
    Attach(box, "BUTTON", "呼吸灯", BS_AUTOCHECKBOX, rect, id);
    box.underLayerId = 158;
    box.uncheckedId = 156;
    box.hoverId = 155;
    box.checkedId = 157;
    box.Invalidate(FALSE);
    Pump();
  }
  PNGCheckRadio box_;
};

struct Transition {
  int from;
  UINT message;
  CPoint point;
  int to;
};

// Checked is left only by another button down. Hover and leave messages swap 1 and 2 but do not
// touch 3, and a button up turns 1 into 2 while keeping 3.
TEST_F(PNGCheckRadioTest, StateTransitions) {
  Make(box_, CRect(10, 10, 120, 27), 1001);
  const CPoint inside{5, 5}, outside{300, 5};
  const Transition cases[] = {
      {1, WM_LBUTTONDOWN, inside, 3}, {2, WM_LBUTTONDOWN, inside, 3}, {3, WM_LBUTTONDOWN, inside, 1},
      {1, WM_LBUTTONUP, inside, 2},   {2, WM_LBUTTONUP, inside, 2},   {3, WM_LBUTTONUP, inside, 3},
      {1, WM_MOUSEMOVE, inside, 2},   {2, WM_MOUSEMOVE, inside, 2},   {1, WM_MOUSEMOVE, outside, 1},
      {2, WM_MOUSEMOVE, outside, 1},  {3, WM_MOUSEMOVE, inside, 3},   {3, WM_MOUSEMOVE, outside, 3},
      {2, WM_MOUSELEAVE, inside, 1},  {3, WM_MOUSELEAVE, inside, 3},
  };
  for (const auto& c : cases) {
    box_.state = c.from;
    box_.SendMessage(c.message, 0, c.message == WM_MOUSELEAVE ? 0 : MAKELPARAM(c.point.x, c.point.y));
    // A button-down case can leave the mouse captured, which would carry over into the next row.
    if (desktop_->Input().Capture() == box_.m_hWnd) desktop_->Input().ReleaseCapture();
    EXPECT_EQ(box_.state, c.to) << "from " << c.from << " message 0x" << std::hex << c.message;
    Pump();
  }
}

TEST_F(PNGCheckRadioTest, ClickChecksOnTheButtonDownAndTheOwnerSeesItChecked) {
  Make(box_, CRect(10, 10, 120, 27), 1001);
  int seen = 0;
  // Records the state at the moment of the notification, which shows that the box was already
  // checked when the owner was called.
  page_.onClick = [&](UINT) { seen = box_.state; };
  backend_->Press(Screen(15, 15));
  EXPECT_EQ(box_.state, PNGCheckRadio::kChecked);
  EXPECT_EQ(PagePixel(15, 15), RGB(220, 0, 0));
  backend_->Release(Screen(15, 15));
  EXPECT_EQ(seen, PNGCheckRadio::kChecked);

  // Clicking again unchecks on the way down and shows the hover picture after the release.
  backend_->Press(Screen(15, 15));
  EXPECT_EQ(box_.state, PNGCheckRadio::kUnchecked);
  backend_->Release(Screen(15, 15));
  EXPECT_EQ(box_.state, PNGCheckRadio::kHover);
  EXPECT_EQ(PagePixel(15, 15), RGB(255, 255, 0));
}

struct LayerCase {
  int state;
  UINT itemState;
  std::vector<Layer> layers;
};

// Without flags one picture is drawn, chosen by state. Focus puts the under-layer before it, and
// selected draws all four in a fixed order. Order matters because later layers cover earlier ones.
TEST(PNGCheckRadioLayers, PicturesAndTheirOrder) {
  using P = PNGCheckRadio;
  const LayerCase cases[] = {
      {1, 0, {P::kUncheckedLayer}},
      {2, 0, {P::kHoverLayer}},
      {3, 0, {P::kCheckedLayer}},
      {0, 0, {P::kUnderLayer}},
      {1, ODS_FOCUS, {P::kUnderLayer, P::kUncheckedLayer}},
      {3, ODS_FOCUS, {P::kUnderLayer, P::kCheckedLayer}},
      {2, ODS_SELECTED, {P::kUnderLayer, P::kUncheckedLayer, P::kHoverLayer, P::kCheckedLayer}},
  };
  for (const auto& c : cases) EXPECT_EQ(PNGCheckRadio::LayersFor(c.state, c.itemState), c.layers) << c.state;
}

TEST_F(PNGCheckRadioTest, FocusedBoxDrawsTheUnderLayerFirst) {
  Make(box_, CRect(10, 10, 120, 27), 1001);
  EXPECT_EQ(PagePixel(10, 10), controls_test::kPageColor);  // transparent corner
  std::vector<Layer> drawn;
  // Installed after Make, so the first, unfocused paint is not recorded. More than one paint may
  // follow, so only the first and last layers are compared.
  box_.SetLayerObserver([&](Layer l) { drawn.push_back(l); });
  box_.SetFocus();
  box_.Invalidate(FALSE);
  Pump();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), PNGCheckRadio::kUnderLayer);
  EXPECT_EQ(drawn.back(), PNGCheckRadio::kUncheckedLayer);
  // The under-layer shows through the unchecked picture's transparent corner.
  EXPECT_EQ(PagePixel(10, 10), RGB(0, 0, 255));
}

TEST_F(PNGCheckRadioTest, EveryPaintReloadsAndAMissingPictureIsReportedEachTime) {
  Make(box_, CRect(10, 10, 120, 27), 1001);
  EXPECT_EQ(messageBoxes_, 0);
  // The id is changed without any call to the box, so the next paint must look the picture up
  // again. A remembered failure would leave the count at 1 after the second paint.
  box_.uncheckedId = 999;
  for (int paint = 1; paint <= 2; ++paint) {
    box_.Invalidate(FALSE);
    Pump();
    EXPECT_EQ(messageBoxes_, paint);
  }
  EXPECT_EQ(lastMessageBoxText_, "没加载成功");
}

TEST_F(PNGCheckRadioTest, SpaceBarClicksWithoutChangingTheState) {
  Make(box_, CRect(10, 10, 120, 27), 1001);
  box_.SetFocus();
  // Taking the focus may itself send the owner messages; clearing them lets the test demand
  // exactly one.
  page_.received.clear();
  backend_->KeyPress(VK_SPACE);
  Pump();
  EXPECT_EQ(box_.state, PNGCheckRadio::kUnchecked);
  ASSERT_EQ(page_.received.size(), 1u);
  EXPECT_EQ(page_.received[0].wParam, MAKEWPARAM(1001, BN_CLICKED));
}

TEST_F(PNGCheckRadioTest, RadiosKeepTheirOwnStateOnly) {
  PNGCheckRadio other;
  Make(box_, CRect(10, 10, 120, 27), 1001);
  Make(other, CRect(10, 40, 120, 57), 1002);
  // Checking the second box must not uncheck the first: there is no group behaviour, and moving
  // the pointer off a checked box keeps it at 3.
  backend_->Click(Screen(15, 15));
  backend_->Click(Screen(15, 45));
  EXPECT_EQ(box_.state, PNGCheckRadio::kChecked);
  EXPECT_EQ(other.state, PNGCheckRadio::kChecked);
}

}  // namespace
