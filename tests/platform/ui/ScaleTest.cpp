// The scale a desktop draws at: the rule that chooses it, the conversions a backend makes at
// its edge, and windows on a desktop of scale 2, which keep their logical geometry and get
// twice the pixels each way.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/ProgramScale.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Wnd.h"

namespace {

TEST(ScaleRuleTest, TheProgramsRequestThenGdkScaleThenXftDpiRoundedToAWholeScale) {
  auto hints = [](std::optional<int> requested, std::optional<std::string> gdkScale, std::optional<double> xftDpi) {
    ui::ScaleHints h;
    h.requested = requested;
    h.gdkScale = std::move(gdkScale);
    h.xftDpi = xftDpi;
    return h;
  };
  constexpr auto none = std::nullopt;
  struct Case {
    ui::ScaleHints hints;
    int scale;
  };
  const Case cases[] = {
      {hints(none, none, none), 1},   {hints(none, none, 96), 1},
      {hints(none, none, 120), 1},                                  // 125 %
      {hints(none, none, 144), 2},                                  // 150 %: a half rounds up
      {hints(none, none, 192), 2},    {hints(none, none, 288), 2},  // 3: as large as we draw
      {hints(none, none, 0), 1},      {hints(none, "2", none), 2},
      {hints(none, "1.75", none), 2}, {hints(none, "1.4", none), 1},
      {hints(none, "2", 96), 2},      {hints(none, "1", 192), 1},  // GDK_SCALE says it first
      {hints(none, "", 192), 2},                                   // not a number: the next hint
      {hints(none, "two", 192), 2},   {hints(none, "-2", none), 1},
      {hints(1, "2", 192), 1},        {hints(2, none, none), 2},
      {hints(2, "1", none), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "requested " << c.hints.requested.value_or(0) << ", GDK_SCALE \""
                                      << c.hints.gdkScale.value_or("(none)") << "\", Xft.dpi "
                                      << c.hints.xftDpi.value_or(0));
    EXPECT_EQ(ui::ChooseScale(c.hints), c.scale);
  }
}

TEST(ScaleRuleTest, APixelOfTheDisplayBelongsToTheLogicalPixelItLiesIn) {
  const ui::DisplayScale two(2);
  EXPECT_EQ(two.ToDevice(CPoint(300, -4)), CPoint(600, -8));
  EXPECT_EQ(two.ToDevice(CRect(10, 20, 30, 45)), CRect(20, 40, 60, 90));
  for (int x : {600, 601}) EXPECT_EQ(two.ToLogical(CPoint(x, x)), CPoint(300, 300));
  EXPECT_EQ(two.ToLogical(CPoint(-1, -2)), CPoint(-1, -1)) << "left of 0 rounds down too";
  // An area the display reports covers every logical pixel it touches.
  EXPECT_EQ(two.ToLogical(CRect(1, 2, 5, 7)), CRect(0, 1, 3, 4));
  EXPECT_EQ(two.ToLogical(CSize(2001, 1500)), CSize(1001, 750));
  EXPECT_EQ(two.ToDevice(gdi::Region(CRect(1, 1, 3, 2))), gdi::Region(CRect(2, 2, 6, 4)));
}

// A window in blue with a red child and a green sibling over part of it, on a rounded shape.
class Painted : public CWnd {
public:
  explicit Painted(COLORREF color) : color_(color) {}
  void OnPaint() override {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, color_);
    dc.FrameRect(&r, &frame_);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

private:
  COLORREF color_;
  CBrush frame_{RGB(255, 255, 255)};
};

// What a desktop of `scale` presents of that window.
gdi::Surface Present(int scale) {
  auto backend = std::make_unique<headless::HeadlessBackend>(CSize(1920, 1080), scale);
  headless::HeadlessBackend& headless = *backend;
  ui::Desktop desktop(std::move(backend));
  EXPECT_EQ(gdi::ProgramScale::Get(), scale) << "the desktop's scale is the program's";
  Painted top(RGB(0, 0, 255)), child(RGB(255, 0, 0)), sibling(RGB(0, 255, 0));
  EXPECT_TRUE(top.CreateEx(0, "", "top", WS_POPUP | WS_VISIBLE, CRect(10, 10, 150, 90), nullptr, 0));
  EXPECT_TRUE(child.Create("", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(20, 20, 70, 60), &top, 1));
  EXPECT_TRUE(sibling.Create("", "", WS_CHILD | WS_VISIBLE, CRect(50, 40, 90, 70), &top, 2));
  CRgn shape;
  shape.CreateRoundRectRgn(0, 0, 140, 80, 30, 30);
  top.SetWindowRgn(&shape, TRUE);
  // Made larger after it was first shown: its pixels are made again, at the same scale.
  top.SetWindowPos(nullptr, 0, 0, 160, 90, SWP_NOMOVE | SWP_NOZORDER);
  desktop.PumpPending();
  gdi::Surface shown = *headless.Snapshot(top.m_hWnd);
  const std::string file = ::testing::TempDir() + "scaled-window-" + std::to_string(scale) + ".png";
  EXPECT_TRUE(headless.SaveWindowPng(top.m_hWnd, file));
  auto bytes = gdi::ReadFileBytes(file);
  std::remove(file.c_str());
  auto saved = bytes ? gdi::DecodeImage(*bytes) : std::nullopt;
  EXPECT_TRUE(saved && saved->surface->Width() == 160 * scale && saved->surface->Height() == 90 * scale);
  if (saved) {
    EXPECT_EQ(gdi::PixelA(saved->surface->At(0, 0)), 0) << "cut away by the shape";
  }
  top.DestroyWindow();
  return shown;
}

TEST(ScaledDesktopTest, WindowsKeepTheirGeometryAndGetEveryLogicalPixelTwiceEachWay) {
  const gdi::Surface one = Present(1);
  const gdi::Surface two = Present(2);
  EXPECT_EQ(gdi::ProgramScale::Get(), 1) << "back to the scale before the desktop";
  ASSERT_EQ(one.Width(), 160);
  ASSERT_EQ(two.Width(), 320);
  ASSERT_EQ(two.Height(), 180);
  EXPECT_EQ(two.Scale(), 2);
  int differing = 0;
  for (int y = 0; y < two.Height(); ++y) {
    for (int x = 0; x < two.Width(); ++x) differing += two.At(x, y) != one.At(x / 2, y / 2);
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(one.At(30, 30) & 0xFFFFFF, 0xFF0000u) << "the child painted where it lies";
}

}  // namespace
