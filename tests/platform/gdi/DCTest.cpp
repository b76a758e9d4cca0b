/*
 * Draws through device contexts onto small in-memory surfaces and reads the pixels back. Contexts
 * come in two forms: a CDC bound to a surface, which stands for a window, and MemoryDc, whose
 * bitmap is selected into a memory context. Expected values are mostly pixel counts over a
 * rectangle together with single pixels on either side of an edge, so both missing and stray
 * pixels are caught. The tests also cover the state a context keeps between calls, such as
 * origins, clip, colours, current position and selected objects.
 */
#include <gtest/gtest.h>

#include "GdiTestSupport.h"

namespace {

using gdi::Pixel;
using gdi::PixelFromColor;
using gdi::testing::FilledSurface;
using gdi::testing::MemoryDc;

constexpr COLORREF kRed = RGB(255, 0, 0);
// Surfaces hold Pixel values, whose channel order differs from COLORREF, so drawn pixels are
// compared with the converted colour.
const Pixel kRedPixel = PixelFromColor(kRed);

// Count of pixels of one value inside a rectangle of a surface.
int Count(const gdi::Surface& s, const CRect& r, Pixel p) {
  int n = 0;
  // Right and bottom are excluded, so (10, 5)-(18, 11) covers 8 * 6 = 48 pixels.
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += s.At(x, y) == p;
  }
  return n;
}

TEST(DCTest, ChildContextDrawsAtItsOriginInsideItsClip) {
  auto surface = FilledSurface(40, 30, 0);
  CDC child;
  child.BindSurface(surface, CPoint(10, 5));
  // The clip is given in the child's own coordinates. With the origin at (10, 5) it covers (10,
  // 5)-(18, 11) of the surface.
  child.SetDeviceClip(gdi::Region(CRect(0, 0, 8, 6)));
  child.FillSolidRect(-5, -5, 100, 100, kRed);
  EXPECT_EQ(Count(*surface, CRect(10, 5, 18, 11), kRedPixel), 48);
  // The same count over the whole surface proves that the oversized fill left nothing outside the
  // clip.
  EXPECT_EQ(Count(*surface, surface->Bounds(), kRedPixel), 48);
  EXPECT_EQ(child.GetPixel(0, 0), kRed);
  EXPECT_EQ(child.GetPixel(8, 0), CLR_INVALID);
  CRect box;
  child.GetClipBox(&box);
  EXPECT_EQ(box, CRect(0, 0, 8, 6));
}

TEST(DCTest, SelectedClipRegionIntersectsTheDeviceClip) {
  auto surface = FilledSurface(20, 20, 0);
  CDC dc;
  dc.BindSurface(surface);
  dc.SetDeviceClip(gdi::Region(CRect(0, 0, 10, 10)));
  CRgn l;
  l.CreateRectRgn(5, 0, 20, 20);
  CRgn part;
  part.CreateRectRgn(0, 5, 20, 20);
  CRgn shape;
  // The union is an L that leaves out the top-left 5 x 5 square. As it is no rectangle, selecting
  // it reports COMPLEXREGION.
  shape.CombineRgn(&l, &part, RGN_OR);
  EXPECT_EQ(dc.SelectClipRgn(&shape), COMPLEXREGION);
  dc.FillSolidRect(0, 0, 20, 20, kRed);
  EXPECT_EQ(surface->At(2, 2), 0u) << "outside the selected region";
  EXPECT_EQ(surface->At(7, 2), kRedPixel);
  EXPECT_EQ(surface->At(2, 7), kRedPixel);
  EXPECT_EQ(surface->At(12, 7), 0u) << "outside the device clip";
  // Null removes the selected region, so (0, 0), which the L left out, can be drawn again.
  dc.SelectClipRgn(nullptr);
  dc.FillSolidRect(0, 0, 1, 1, kRed);
  EXPECT_EQ(surface->At(0, 0), kRedPixel);
}

TEST(DCTest, WindowOriginMapsLogicalCoordinates) {
  // An off-screen context for (100, 50)-(110, 60) draws with the target's coordinates.
  MemoryDc mem(10, 10, 32, 0);
  // Logical (100, 50) now falls on the bitmap's first pixel, so (101, 52) lands on (1, 2). The
  // clip box is reported in logical coordinates as well.
  mem.dc.SetWindowOrg(100, 50);
  mem.dc.SetPixel(101, 52, kRed);
  EXPECT_EQ(mem.At(1, 2), kRedPixel);
  CRect box;
  mem.dc.GetClipBox(&box);
  EXPECT_EQ(box, CRect(100, 50, 110, 60));
}

TEST(DCTest, FillSolidRectLeavesItsColourAsBackground) {
  MemoryDc mem(2, 2, 32);
  mem.dc.SetBkColor(RGB(1, 2, 3));
  mem.dc.FillSolidRect(0, 0, 1, 1, kRed);
  // The fill replaces the background colour and does not put the old one back, which affects later
  // drawing that uses it.
  EXPECT_EQ(mem.dc.GetBkColor(), kRed);
}

TEST(DCTest, FrameAndRectangleDrawOnePixelEdges) {
  MemoryDc mem(8, 8, 32, 0);
  CBrush brush(kRed);
  CRect r(1, 1, 7, 7);
  mem.dc.FrameRect(&r, &brush);
  // The rectangle is 6 x 6, so its edge has 4 * 5 = 20 pixels.
  EXPECT_EQ(Count(mem.Pixels(), mem.Pixels().Bounds(), kRedPixel), 20);
  EXPECT_EQ(mem.At(1, 1), kRedPixel);
  EXPECT_EQ(mem.At(6, 6), kRedPixel);
  EXPECT_EQ(mem.At(2, 2), 0u);

  MemoryDc box(8, 8, 32, 0);
  CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
  CBrush fill(RGB(0, 255, 0));
  box.dc.SelectObject(&pen);
  box.dc.SelectObject(&fill);
  // The pen draws the edge and the brush fills the inside. Right and bottom are excluded, so the
  // last edge pixel is (3, 3).
  box.dc.Rectangle(0, 0, 4, 4);
  EXPECT_EQ(box.At(0, 0), PixelFromColor(RGB(0, 0, 255)));
  EXPECT_EQ(box.At(3, 3), PixelFromColor(RGB(0, 0, 255)));
  EXPECT_EQ(box.At(1, 1), PixelFromColor(RGB(0, 255, 0)));
  EXPECT_EQ(box.At(4, 4), 0u);
  box.dc.SelectStockObject(NULL_BRUSH);
  box.dc.Rectangle(4, 4, 8, 8);
  EXPECT_EQ(box.At(5, 5), 0u) << "hollow brush keeps the interior";
}

TEST(DCTest, LineToStopsBeforeItsEndPoint) {
  MemoryDc mem(10, 10, 32, 0);
  CPen pen(PS_SOLID, 1, kRed);
  mem.dc.SelectObject(&pen);
  mem.dc.MoveTo(2, 3);
  mem.dc.LineTo(7, 3);
  // Pixels 2 to 6 are drawn, five in all. The end point (7, 3) becomes the current position
  // without being painted.
  EXPECT_EQ(Count(mem.Pixels(), CRect(0, 3, 10, 4), kRedPixel), 5);
  EXPECT_EQ(mem.At(7, 3), 0u);
  EXPECT_EQ(mem.dc.GetCurrentPosition(), CPoint(7, 3));
  // The next line begins at the current position and paints (7, 3), so joined lines leave no gap
  // at the corner.
  mem.dc.LineTo(7, 0);
  EXPECT_EQ(mem.At(7, 3), kRedPixel);
  EXPECT_EQ(mem.At(7, 0), 0u);
  mem.dc.MoveTo(0, 0);
  mem.dc.LineTo(4, 4);
  EXPECT_EQ(mem.At(3, 3), kRedPixel);
  EXPECT_EQ(mem.At(4, 4), 0u);
}

TEST(DCTest, Draw3dRectColoursItsEdges) {
  MemoryDc mem(6, 6, 32, 0);
  const COLORREF tl = RGB(255, 0, 0), br = RGB(0, 0, 255);
  mem.dc.Draw3dRect(CRect(0, 0, 6, 6), tl, br);
  EXPECT_EQ(mem.At(0, 0), PixelFromColor(tl));
  EXPECT_EQ(mem.At(4, 0), PixelFromColor(tl));
  EXPECT_EQ(mem.At(5, 0), PixelFromColor(br)) << "top-right corner belongs to the right edge";
  EXPECT_EQ(mem.At(0, 5), PixelFromColor(br)) << "bottom-left corner belongs to the bottom edge";
  EXPECT_EQ(mem.At(5, 5), PixelFromColor(br));
  EXPECT_EQ(mem.At(2, 2), 0u);
}

// The frame is 10 x 8, with 2 * (10 + 8) - 4 = 32 pixels. Inverting by XOR is its own reverse, so
// the second call must restore all 12 * 10 = 120 pixels.
TEST(DCTest, FocusRectDrawnTwiceRestoresThePixels) {
  MemoryDc mem(12, 10, 32, 0x00406080u);
  CRect r(1, 1, 11, 9);
  mem.dc.DrawFocusRect(&r);
  const Pixel inverted = 0x00406080u ^ 0x00FFFFFFu;
  // Every other pixel of the 32-pixel frame is inverted, nothing inside or outside.
  EXPECT_EQ(Count(mem.Pixels(), mem.Pixels().Bounds(), inverted), 16);
  EXPECT_EQ(Count(mem.Pixels(), CRect(2, 2, 10, 8), inverted), 0);
  mem.dc.DrawFocusRect(&r);
  EXPECT_EQ(Count(mem.Pixels(), mem.Pixels().Bounds(), 0x00406080u), 120);
}

TEST(DCTest, SaveAndRestoreBringBackColoursOriginsAndClip) {
  MemoryDc mem(10, 10, 32, 0);
  const int level = mem.dc.SaveDC();
  mem.dc.SetTextColor(kRed);
  mem.dc.SetViewportOrg(3, 3);
  // The clip is given in logical coordinates after the origin has moved, so it covers (3, 3)-(5,
  // 5) of the bitmap: 4 pixels.
  mem.dc.IntersectClipRect(0, 0, 2, 2);
  mem.dc.FillSolidRect(0, 0, 10, 10, kRed);
  EXPECT_EQ(Count(mem.Pixels(), mem.Pixels().Bounds(), kRedPixel), 4);
  ASSERT_TRUE(mem.dc.RestoreDC(level));
  EXPECT_EQ(mem.dc.GetTextColor(), RGB(0, 0, 0));
  EXPECT_EQ(mem.dc.GetViewportOrg(), CPoint(0, 0));
  mem.dc.FillSolidRect(0, 0, 10, 10, kRed);
  EXPECT_EQ(Count(mem.Pixels(), mem.Pixels().Bounds(), kRedPixel), 100);
  // The restore above consumed the only saved state.
  EXPECT_FALSE(mem.dc.RestoreDC(1)) << "nothing left to restore";
}

TEST(DCTest, SelectReturnsThePreviousObjectForRestoring) {
  MemoryDc mem(4, 4, 32, 0);
  CPen red(PS_SOLID, 1, kRed);
  CPen* old = mem.dc.SelectObject(&red);
  ASSERT_NE(old, nullptr);
  // Selecting the old pen back hands over the red one, so the context no longer refers to it when
  // it is destroyed.
  EXPECT_EQ(mem.dc.SelectObject(old), &red);
  CBitmap other;
  other.CreateBitmap(2, 2, 1, 32, nullptr);
  CBitmap* previous = mem.dc.SelectObject(&other);
  EXPECT_EQ(previous, &mem.bitmap);
  mem.dc.SetPixel(1, 1, kRed);
  EXPECT_EQ(other.Surface()->At(1, 1), kRedPixel);
  EXPECT_EQ(mem.At(1, 1), 0u);
  CDC window;
  // A context bound to a surface acts as a window, and selecting a bitmap into it must fail.
  window.BindSurface(FilledSurface(2, 2, 0));
  EXPECT_EQ(window.SelectObject(&other), nullptr) << "only memory contexts select bitmaps";
}

TEST(DCTest, SelectingBackTheDefaultFontForgetsTheDestroyedOne) {
  MemoryDc mem(4, 4, 32, 0);
  CFont* old = nullptr;
  {
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, "宋体"));
    old = mem.dc.SelectObject(&font);
    ASSERT_NE(old, nullptr) << "a fresh context hands out its default font";
    EXPECT_EQ(mem.dc.SelectObject(old), &font);
  }
  EXPECT_EQ(mem.dc.GetCurrentFont(), old);
  EXPECT_GT(mem.dc.GetTextExtent("abc").cx, 0) << "text still measures with the default font";
}

TEST(DCTest, CompatibleBitmapOfAFreshMemoryContextIsMonochrome) {
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap bm;
  ASSERT_TRUE(bm.CreateCompatibleBitmap(&mem, 3, 3));
  // A new memory context starts with a monochrome bitmap, and the compatible bitmap takes its
  // depth from that. Colour needs a context bound to a colour surface, as below.
  EXPECT_EQ(bm.Surface()->Depth(), 1);
  CDC window;
  window.BindSurface(FilledSurface(2, 2, 0));
  CBitmap colour;
  ASSERT_TRUE(colour.CreateCompatibleBitmap(&window, 3, 3));
  BITMAP info;
  colour.GetBitmap(&info);
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(info.bmWidth, 3);
}

TEST(DCTest, MonochromeSurfaceTakesTheNearestOfBlackAndWhite) {
  MemoryDc mono(2, 1, 1);
  mono.dc.SetPixel(0, 0, RGB(200, 200, 200));
  mono.dc.SetPixel(1, 0, RGB(100, 20, 20));
  // Monochrome surfaces still report their pixels as full black or white values, not as 0 and 1.
  EXPECT_EQ(mono.At(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(mono.At(1, 0), 0u);
}

TEST(DCTest, BottomUpPixelsForARegionScan) {
  CBitmap bm;
  const std::uint8_t rows[] = {0, 0, 0, 0, 1, 2, 3, 4,   // top row: black, (1,2,3)
                               9, 9, 9, 9, 5, 6, 7, 8};  // bottom row
  ASSERT_TRUE(bm.CreateBitmap(2, 2, 1, 32, rows));
  auto bits = bm.GetDIBits32(true);
  ASSERT_TRUE(bits);
  ASSERT_EQ(bits->size(), 16u);
  EXPECT_EQ((*bits)[0], 9);  // bottom row first
  // Each row is 2 * 4 = 8 bytes, so the top row starts at offset 8 and its second pixel at 12.
  EXPECT_EQ((*bits)[8 + 4], 1);
}

}  // namespace
