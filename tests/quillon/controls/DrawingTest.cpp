/*
 * Checks three drawing helpers by reading back pixels: a group box that shows its selected state
 * in colour, an off-screen device context and a translucent framed panel. Each test draws on the
 * fixture's page, whose flat colour makes untouched pixels easy to recognise. The group box paints
 * when messages are pumped, while the other two draw on the page directly, so their results last
 * only until the page repaints.
 */
#include <gtest/gtest.h>

#include "platform/ui/PaintDC.h"
#include "quillon/controls/ColorGroupBox.h"
#include "quillon/controls/FramedPanel.h"
#include "quillon/controls/MemDC.h"
#include "tests/quillon/controls/ControlsFixture.h"

namespace {

using controls::ColorGroupBox;
using controls_test::kPageColor;

using ColorGroupBoxTest = controls_test::ControlsTest;

TEST_F(ColorGroupBoxTest, SelectedAndUnselectedColours) {
  ColorGroupBox box;
  // The control is created 40 x 20, but the checks reach x = 248 and y = 48: the box takes its own
  // size when attached.
  Attach(box, "STATIC", "", 0, CRect(10, 10, 50, 30), 1010);
  Pump();
  struct Case {
    bool selected;
    COLORREF fill;
  };
  for (const Case c : {Case{true, RGB(80, 80, 80)}, Case{false, RGB(0, 0, 0)}}) {
    box.selected = c.selected;
    box.Invalidate(FALSE);
    Pump();
    EXPECT_EQ(PagePixel(10 + 1, 10 + 1), c.fill) << c.selected;
    EXPECT_EQ(PagePixel(10 + 248, 10 + 48), c.fill) << c.selected;
    EXPECT_EQ(PagePixel(10, 10), kPageColor) << "the edge keeps the page";
    EXPECT_EQ(PagePixel(10 + 249, 10 + 20), kPageColor);
  }
  EXPECT_EQ(ColorGroupBox::CaptionColor(true), RGB(255, 0, 0));
  EXPECT_EQ(ColorGroupBox::CaptionColor(false), RGB(255, 255, 0));
}

TEST_F(ColorGroupBoxTest, CaptionIsDrawnInTheStateColour) {
  ColorGroupBox box;
  Attach(box, "STATIC", "一档", 0, CRect(10, 10, 50, 30), 1010);
  box.selected = true;
  box.Invalidate(FALSE);
  Pump();
  int red = 0;
  for (int x = 15; x < 60; ++x) {
    for (int y = 15; y < 35; ++y) {
      const COLORREF p = PagePixel(x, y);
      // The limits let smoothed text edges count, but not the selected fill, whose green is 80,
      // nor the page, whose red is 10.
      red += GetRValue(p) > 200 && GetGValue(p) < 60 && GetBValue(p) < 60;
    }
  }
  EXPECT_GT(red, 0);
}

// The region made on attachment ends at about 250 pixels and is not rebuilt by the resize. The
// widened window is therefore painted at 249 but stays invisible at 251 and 300.
TEST_F(ColorGroupBoxTest, RegionFromAttachmentCutsALaterResize) {
  ColorGroupBox box;
  Attach(box, "STATIC", "", 0, CRect(10, 10, 50, 30), 1010);
  box.MoveWindow(10, 10, 310, 25);
  Pump();
  EXPECT_EQ(PagePixel(10 + 249, 10 + 5), RGB(0, 0, 0));
  EXPECT_EQ(PagePixel(10 + 251, 10 + 5), kPageColor);
  EXPECT_EQ(PagePixel(10 + 300, 10 + 5), kPageColor);
}

using MemDCTest = controls_test::ControlsTest;

TEST_F(MemDCTest, CopiedBackgroundShowsWhereNothingIsDrawnAndTheResultArrivesAtOnce) {
  CClientDC target(&page_);
  target.FillSolidRect(50, 50, 10, 10, RGB(1, 2, 3));
  const CRect area(40, 40, 80, 80);
  {
    // The off-screen context uses the target's coordinates, so (60, 60) is the same point in both.
    // Its destructor copies the area to the target, hence the inner scope.
    controls::CMYMemDC mem(&target, &area, true);
    mem.FillSolidRect(60, 60, 5, 5, RGB(250, 0, 0));
    EXPECT_EQ(target.GetPixel(60, 60), kPageColor) << "nothing reaches the target before closing";
  }
  EXPECT_EQ(target.GetPixel(55, 55), RGB(1, 2, 3));
  EXPECT_EQ(target.GetPixel(62, 62), RGB(250, 0, 0));
  EXPECT_EQ(target.GetPixel(45, 45), kPageColor);

  // Without the copied background the area starts in the target's background colour, which covers
  // the earlier patch at (55, 55); (85, 85) lies outside the area.
  target.SetBkColor(RGB(9, 9, 9));
  { controls::CMYMemDC mem(&target, &area, false); }
  EXPECT_EQ(target.GetPixel(55, 55), RGB(9, 9, 9));
  EXPECT_EQ(target.GetPixel(85, 85), kPageColor);
}

using FramedPanelTest = controls_test::ControlsTest;

TEST_F(FramedPanelTest, EmptyCaptionDrawsFillAndFrameOnly) {
  const CRect panel(20, 20, 220, 120);
  controls::DrawFramedPanel(&page_, "", RGB(255, 255, 0), 0, panel, 10, 10, controls::CaptionPlacement::TopLeft);
  // Black at alpha 200 over the page: channel * 55 / 255, rounded.
  for (CPoint p : {CPoint(30, 30), CPoint(120, 70), CPoint(210, 110)}) EXPECT_EQ(PagePixel(p.x, p.y), RGB(2, 13, 24));
  // One point on each side, two pixels in from the outermost one: 22 from 20, and 217 from 219.
  for (CPoint p : {CPoint(22, 70), CPoint(120, 22), CPoint(217, 70), CPoint(120, 117)}) {
    EXPECT_EQ(PagePixel(p.x, p.y), RGB(132, 2, 2)) << p.x << "," << p.y;
  }
  EXPECT_EQ(PagePixel(20, 20), kPageColor) << "rounded corner";
  EXPECT_EQ(PagePixel(230, 70), kPageColor);
}

TEST_F(FramedPanelTest, CaptionGoesWherePlaced) {
  const CRect panel(20, 20, 220, 120);
  // Caption pixels: inside the frame, neither the blended fill nor the frame colour.
  auto yellowRows = [&](int top, int bottom) {
    int n = 0;
    for (int y = std::max(top, 25); y < std::min(bottom, 115); ++y) {
      for (int x = 25; x < 215; ++x) n += PagePixel(x, y) != RGB(2, 13, 24);
    }
    return n;
  };
  controls::DrawFramedPanel(&page_, "设置", RGB(255, 255, 0), 0, panel, 10, 10, controls::CaptionPlacement::TopLeft);
  EXPECT_GT(yellowRows(20, 45), 0);
  EXPECT_EQ(yellowRows(60, 120), 0);

  // The page must be plain again first. A second translucent panel over the first would come out
  // darker than the expected fill, and every pixel would count as caption.
  page_.Invalidate(FALSE);
  Pump();
  controls::DrawFramedPanel(&page_, "设置", RGB(255, 255, 0), 0, panel, 10, 10, controls::CaptionPlacement::BottomLeft);
  EXPECT_EQ(yellowRows(20, 60), 0);
  EXPECT_GT(yellowRows(90, 120), 0);
}

}  // namespace
