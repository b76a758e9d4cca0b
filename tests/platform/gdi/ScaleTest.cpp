// Drawing on surfaces of scale 2: what the programs draw in logical pixels lands on blocks of
// 2 x 2 pixels, exactly where the same drawing lands at scale 1; text is drawn with glyphs of
// twice the size and measures the same; pictures come at the program's scale, as their finer
// rendition when the program has one, smoothly enlarged otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "GdiTestSupport.h"
#include "platform/gdi/Enlarge.h"
#include "platform/gdi/Image.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/PackedBitmap.h"
#include "platform/gdi/ProgramScale.h"
#include "platform/gdi/Resources.h"

namespace {

using gdi::Pixel;
using gdi::PixelFromColor;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr CSize kLogical{40, 30};

// Every pixel of `two` (scale 2) is the pixel of `one` (scale 1) its logical pixel covers.
::testing::AssertionResult Doubled(const gdi::Surface& one, const gdi::Surface& two) {
  if (two.Width() != one.Width() * 2 || two.Height() != one.Height() * 2) {
    return ::testing::AssertionFailure() << "sizes " << one.Width() << "x" << one.Height() << " and " << two.Width()
                                         << "x" << two.Height();
  }
  for (int y = 0; y < two.Height(); ++y) {
    for (int x = 0; x < two.Width(); ++x) {
      if (two.At(x, y) != one.At(x / 2, y / 2)) {
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << two.At(x, y)
                                             << ", its logical pixel " << one.At(x / 2, y / 2);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// A window's surface as the window layer binds it: a child's origin on the top-level surface,
// a visible area with a hole where a sibling lies, a viewport moved by the program, and a
// background that differs in every logical pixel so blends and inversions show.
std::shared_ptr<gdi::Surface> DrawAtScale(int scale, const std::function<void(CDC&)>& draw) {
  gdi::ProgramScale::Scope programScale(scale);
  auto surface = gdi::Surface::CreateScaled(kLogical.cx, kLogical.cy, scale);
  for (int y = 0; y < surface->Height(); ++y) {
    for (int x = 0; x < surface->Width(); ++x) {
      const int lx = x / scale, ly = y / scale;
      surface->At(x, y) = gdi::MakePixel(static_cast<std::uint8_t>(lx * 6), static_cast<std::uint8_t>(ly * 8), 90, 0);
    }
  }
  CDC dc;
  dc.BindSurface(surface, CPoint(3, 2));
  dc.SetDeviceClip(gdi::Region(CRect(0, 0, 34, 26)).Subtract(gdi::Region(CRect(20, 4, 26, 9))));
  dc.SetViewportOrg(1, 1);
  draw(dc);
  return surface;
}

struct DrawingCase {
  const char* name;
  std::function<void(CDC&)> draw;
};

// A one-bit mask (1 where the picture is left out) and a picture, drawn the way the skin's
// sliders draw theirs: AND the mask, then OR the blackened picture.
void DrawThroughMask(CDC& dc) {
  const std::uint8_t maskRows[4][2] = {{0xF0, 0}, {0x90, 0}, {0x90, 0}, {0xF0, 0}};  // a ring of 1s
  CBitmap mask;
  mask.CreateBitmap(4, 4, 1, 1, maskRows);
  std::uint8_t pictureRows[4][12] = {};
  for (auto& row : pictureRows) {
    for (int x = 0; x < 4; ++x) row[x * 3 + 2] = 200;  // red inside, blackened where masked
  }
  CBitmap picture;
  picture.CreateBitmap(4, 4, 1, 24, pictureRows);
  CDC maskDC, pictureDC;
  maskDC.CreateCompatibleDC(&dc);
  pictureDC.CreateCompatibleDC(&dc);
  maskDC.SelectObject(&mask);
  pictureDC.SelectObject(&picture);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SetBkColor(RGB(255, 255, 255));
  dc.BitBlt(5, 6, 4, 4, &maskDC, 0, 0, SRCAND);
  dc.BitBlt(5, 6, 4, 4, &pictureDC, 0, 0, SRCPAINT);
}

const DrawingCase kDrawings[] = {
    {"fill", [](CDC& dc) { dc.FillSolidRect(2, 3, 25, 9, kRed); }},
    {"frame",
     [](CDC& dc) {
       CBrush b(kBlue);
       dc.FrameRect(CRect(4, 4, 30, 20), &b);
     }},
    {"rectangle",
     [](CDC& dc) {
       CPen pen(PS_SOLID, 1, kYellow);
       CBrush brush(kRed);
       dc.SelectObject(&pen);
       dc.SelectObject(&brush);
       dc.Rectangle(1, 2, 24, 15);
     }},
    {"lines",
     [](CDC& dc) {
       CPen pen(PS_SOLID, 1, kYellow);
       dc.SelectObject(&pen);
       dc.MoveTo(0, 3);
       dc.LineTo(30, 3);
       dc.LineTo(30, 0);
       dc.LineTo(2, 19);
       dc.LineTo(11, 24);
     }},
    {"3d frame", [](CDC& dc) { dc.Draw3dRect(3, 3, 20, 12, kRed, kBlue); }},
    {"focus frame",
     [](CDC& dc) {
       dc.DrawFocusRect(CRect(2, 2, 25, 18));
       dc.DrawFocusRect(CRect(5, 5, 12, 9));
     }},
    {"pixels",
     [](CDC& dc) {
       dc.SetPixel(0, 0, kRed);
       dc.SetPixel(7, 5, kBlue);
       dc.SetPixel(-1, 4, kBlue);
     }},
    {"pattern and inversion",
     [](CDC& dc) {
       CBrush b(kBlue);
       dc.SelectObject(&b);
       dc.PatBlt(2, 2, 10, 10, PATCOPY);
       dc.PatBlt(6, 6, 15, 8, DSTINVERT);
     }},
    {"clip regions",
     [](CDC& dc) {
       CRgn round;
       round.CreateRoundRectRgn(2, 2, 28, 20, 9, 9);
       dc.SelectClipRgn(&round);
       dc.ExcludeClipRect(10, 8, 14, 12);
       dc.FillSolidRect(0, 0, 40, 30, kRed);
       dc.SelectClipRgn(nullptr);
       dc.IntersectClipRect(0, 20, 5, 25);
       dc.FillSolidRect(0, 0, 40, 30, kBlue);
     }},
    {"off-screen copy",
     [](CDC& dc) {
       // What the skin's buttons and sliders do: keep what is under them, draw, put it back.
       CBitmap saved;
       saved.CreateCompatibleBitmap(&dc, 12, 8);
       CDC copy;
       copy.CreateCompatibleDC(&dc);
       copy.SelectObject(&saved);
       copy.BitBlt(0, 0, 12, 8, &dc, 3, 3, SRCCOPY);
       dc.FillSolidRect(3, 3, 12, 8, kRed);
       copy.FillSolidRect(0, 0, 4, 4, kYellow);
       dc.BitBlt(14, 10, 12, 8, &copy, 0, 0, SRCCOPY);
       dc.BitBlt(1, 14, 12, 8, &copy, 0, 0, SRCINVERT);
     }},
    {"constant-alpha blend of one colour",
     [](CDC& dc) {
       CBitmap one;
       one.CreateBitmap(1, 1, 1, 32, nullptr);
       CDC source;
       source.CreateCompatibleDC(&dc);
       source.SelectObject(&one);
       source.SetPixel(0, 0, kYellow);
       BLENDFUNCTION blend;
       blend.SourceConstantAlpha = 150;
       dc.AlphaBlend(2, 2, 20, 15, &source, 0, 0, 1, 1, blend);
     }},
    {"picture through a mask", DrawThroughMask},
};

TEST(ScaleTest, DrawingAtScaleTwoCoversTheSameLogicalPixels) {
  for (const DrawingCase& c : kDrawings) {
    SCOPED_TRACE(c.name);
    const auto one = DrawAtScale(1, c.draw);
    const auto two = DrawAtScale(2, c.draw);
    EXPECT_TRUE(Doubled(*one, *two));
  }
}

TEST(ScaleTest, ContextsAnswerInLogicalPixelsAtEveryScale) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    DrawAtScale(scale, [](CDC& dc) {
      CRect box;
      dc.GetClipBox(&box);
      EXPECT_EQ(box, CRect(-1, -1, 33, 25));
      EXPECT_EQ(dc.GetDeviceCaps(HORZRES), kLogical.cx);
      EXPECT_TRUE(dc.PtVisible(18, 2));
      EXPECT_FALSE(dc.PtVisible(20, 4)) << "in the hole of the visible area";
      CBitmap copy;
      copy.CreateCompatibleBitmap(&dc, 12, 8);
      EXPECT_EQ(copy.GetSize(), CSize(12, 8));
      EXPECT_EQ(copy.Surface()->Scale(), dc.Surface()->Scale());
      CBitmap mask;
      mask.CreateBitmap(5, 5, 1, 1, nullptr);
      EXPECT_EQ(mask.Surface()->Scale(), 1) << "masks stay at scale 1";
    });
  }
}

// Text on a surface of scale 2 is the text of a font twice the size, where the logical
// layout puts it; so measuring it gives the same at every scale.
TEST(ScaleTest, TextIsDrawnWithGlyphsOfTwiceTheSizeAndMeasuresTheSame) {
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(100, "宋体"));
  LOGFONT twice;
  font.GetLogFont(&twice);
  twice.lfHeight *= 2;
  CFont big;
  ASSERT_TRUE(big.CreateFontIndirect(&twice));

  auto scaled = gdi::Surface::CreateScaled(40, 30, 2);
  CDC at2;
  at2.BindSurface(scaled);
  at2.SelectObject(&font);
  at2.SetBkMode(TRANSPARENT);
  at2.SetTextColor(RGB(255, 255, 255));
  at2.TextOut(5, 4, "W");

  auto plain = gdi::Surface::Create(80, 60);
  CDC at1;
  at1.BindSurface(plain);
  at1.SelectObject(&big);
  at1.SetBkMode(TRANSPARENT);
  at1.SetTextColor(RGB(255, 255, 255));
  at1.TextOut(10, 8, "W");
  int inked = 0, partly = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 80; ++x) {
      ASSERT_EQ(scaled->At(x, y), plain->At(x, y)) << x << "," << y;
      const int v = gdi::PixelR(plain->At(x, y));
      inked += v > 0;
      partly += v > 0 && v < 255;
    }
  }
  EXPECT_GT(inked, 40) << "a glyph was drawn";
  EXPECT_GT(partly, 0) << "with its own anti-aliased edges, not doubled pixels";

  CDC measure1;
  measure1.BindSurface(gdi::Surface::Create(200, 40));
  measure1.SelectObject(&font);
  CDC measure2;
  measure2.BindSurface(gdi::Surface::CreateScaled(200, 40, 2));
  measure2.SelectObject(&font);
  const std::string text = "按键设置 Ctrl+C";
  EXPECT_EQ(measure1.GetTextExtent(text), measure2.GetTextExtent(text));
  CRect r1(0, 0, 60, 0), r2(0, 0, 60, 0);
  measure1.DrawText(text, &r1, DT_CALCRECT | DT_WORDBREAK);
  measure2.DrawText(text, &r2, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(r1, r2);
}

// The test program embeds "PNG" 9 and "BITMAP" 9 (4 x 3, data/tile.png) with a rendition at
// scale 2 that differs from any enlargement (data/tile@2x.png), and "PNG" 136 without one.
gdi::Surface Decoded(const char* type, unsigned id, int scale) {
  const auto& table = gdi::ResourceTable::Program();
  auto bytes = scale == 1 ? table.Find(type, id) : table.RenditionOf(*table.Find(type, id), scale);
  return *gdi::DecodeImage(*bytes)->surface;
}

TEST(ScaleTest, PicturesComeAtTheProgramsScale) {
  const auto& table = gdi::ResourceTable::Program();
  const gdi::Surface finer = Decoded("PNG", 9, 2);
  {
    gdi::ProgramScale::Scope scale(2);
    CImage image;
    ASSERT_TRUE(image.Load(*table.Find("PNG", 9)));
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_TRUE(image.HasAlpha());
    ASSERT_EQ(image.Surface()->Scale(), 2);
    EXPECT_EQ(0, std::memcmp(image.Surface()->Bits(), finer.Bits(), 8 * 6 * 4)) << "the rendition, as drawn";

    // The same bytes elsewhere are no resource: enlarged, which the rendition was not.
    const std::vector<std::uint8_t> copy(table.Find("PNG", 9)->begin(), table.Find("PNG", 9)->end());
    CImage enlarged;
    ASSERT_TRUE(enlarged.Load(copy));
    ASSERT_EQ(enlarged.Surface()->Scale(), 2);
    EXPECT_NE(enlarged.Surface()->At(0, 0), finer.At(0, 0));

    CImage noRendition;
    ASSERT_TRUE(noRendition.Load(*table.Find("PNG", 136)));
    const gdi::Surface one = Decoded("PNG", 136, 1);
    EXPECT_EQ(noRendition.GetWidth(), one.Width());
    EXPECT_EQ(noRendition.Surface()->Width(), one.Width() * 2);

    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(9));
    EXPECT_EQ(bitmap.GetSize(), CSize(4, 3));
    EXPECT_EQ(bitmap.Surface()->Scale(), 2);

    auto packed = gdi::PackedBitmap::LoadBitmap(9);
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->Size(), CSize(4, 3));
    CDC dc;
    auto window = gdi::Surface::CreateScaled(6, 5, 2);
    dc.BindSurface(window);
    packed->Draw(dc, 2, 1, CRect(0, 0, 4, 3));
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) EXPECT_EQ(window->At(x + 4, y + 2) & 0xFFFFFF, finer.At(x, y) & 0xFFFFFF);
    }
  }
  CImage atOne;
  ASSERT_TRUE(atOne.Load(*table.Find("PNG", 9)));
  EXPECT_EQ(atOne.Surface()->Scale(), 1);
  EXPECT_EQ(atOne.Surface()->Width(), 4);
  EXPECT_EQ(table.RenditionOf(*table.Find("PNG", 136), 2), std::nullopt);
}

Pixel Grey(int v) {
  return gdi::MakePixel(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), 0);
}

TEST(ScaleTest, EnlargingIsSmoothAtEdgesAndExactOnFlatAreas) {
  // A black left half and a white right half, eight pixels wide.
  gdi::Surface edge(8, 2, 24);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 8; ++x) edge.At(x, y) = Grey(x < 4 ? 0 : 255);
  }
  auto big = gdi::Enlarge(edge, 2, false);
  ASSERT_EQ(big->Scale(), 2);
  ASSERT_EQ(big->Width(), 16);
  std::vector<int> row;
  for (int x = 0; x < 16; ++x) row.push_back(gdi::PixelR(big->At(x, 3)));
  EXPECT_EQ(row.front(), 0);
  EXPECT_EQ(row.back(), 255);
  EXPECT_TRUE(std::is_sorted(row.begin() + 4, row.begin() + 12)) << "one rise across the edge";
  EXPECT_GT(row[7], 0) << "the pixels beside the edge are in between: smooth, not blocks";
  EXPECT_LT(row[8], 255);
  EXPECT_EQ(row[7] + row[8], 255) << "and symmetric about it";
  for (int y = 1; y < 4; ++y) EXPECT_EQ(big->At(5, y), big->At(5, 0)) << "nothing changes down a flat column";

  // Opaque red beside fully transparent pixels: the pixels that get some alpha stay red.
  gdi::Surface sprite(4, 1, 32);
  sprite.At(1, 0) = gdi::MakePixel(0, 0, 255, 255);
  auto grown = gdi::Enlarge(sprite, 2, /*straightAlpha=*/true);
  int partial = 0;
  for (int x = 0; x < 8; ++x) {
    const Pixel p = grown->At(x, 0);
    if (gdi::PixelA(p) == 0) continue;
    partial += gdi::PixelA(p) < 255;
    EXPECT_EQ(p & 0xFFFFFF, 0xFF0000u) << "no dark fringe at " << x;
  }
  EXPECT_GT(partial, 0);

  // A mask stays a mask.
  gdi::Surface mask(3, 1, 1);
  mask.At(1, 0) = 0x00FFFFFFu;
  auto grownMask = gdi::Enlarge(mask, 2, false);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(grownMask->At(x, 1), x / 2 == 1 ? 0x00FFFFFFu : 0u);
}

}  // namespace
