/*
 * Checks the block transfers between contexts: the raster operations, conversion between colour
 * and monochrome, stretching, overlap and clipping of the source. Each test fills small bitmaps
 * with known pixels, transfers them and compares the result pixel by pixel. Conversion depends on
 * colours set beforehand: the source's background colour when going to monochrome, the
 * destination's text and background colours when going to colour. The mask test chains both
 * directions.
 */
#include <gtest/gtest.h>

#include "GdiTestSupport.h"

namespace {

using gdi::MakePixel;
using gdi::Pixel;
using gdi::testing::MemoryDc;

constexpr Pixel kWhite = 0x00FFFFFFu;

// The operations work on whole pixels including the top byte, which is why NOTSRCCOPY of
// 0x00FF0000 gives 0xFF00FFFF.
TEST(RasterTest, EachOperationOnATableOfPixels) {
  struct Case {
    std::uint32_t rop;
    Pixel source;
    Pixel dest;
    Pixel expected;
  };
  const Case cases[] = {
      {SRCCOPY, 0x00123456u, 0x00ABCDEFu, 0x00123456u},    {SRCAND, 0x00F0F00Fu, 0x00FF0F0Fu, 0x00F0000Fu},
      {SRCPAINT, 0x00F0000Fu, 0x000F0F00u, 0x00FF0F0Fu},   {SRCINVERT, 0x00FF00FFu, 0x00F0F0F0u, 0x000FF00Fu},
      {SRCINVERT, 0x00FF00FFu, 0x000FF00Fu, 0x00F0F0F0u},  // twice restores
      {NOTSRCCOPY, 0x00FF0000u, 0x00000000u, 0xFF00FFFFu},
  };
  for (const Case& c : cases) {
    MemoryDc src(3, 2, 32, c.source);
    MemoryDc dest(3, 2, 32, c.dest);
    ASSERT_TRUE(dest.dc.BitBlt(0, 0, 3, 2, &src.dc, 0, 0, c.rop));
    EXPECT_EQ(dest.At(2, 1), c.expected) << std::hex << c.rop;
  }
}

TEST(RasterTest, ColourToMonochromeMarksTheBackgroundColourAsOne) {
  MemoryDc colour(3, 1, 32);
  colour.Pixels().At(0, 0) = kWhite;
  colour.Pixels().At(1, 0) = 0x00FF0000u;
  colour.Pixels().At(2, 0) = 0x00FEFFFFu;  // almost white is not the background
  // Set on the source context, because its background colour decides which pixels become white in
  // the monochrome copy.
  colour.dc.SetBkColor(RGB(255, 255, 255));
  MemoryDc mono(3, 1, 1);
  ASSERT_TRUE(mono.dc.BitBlt(0, 0, 3, 1, &colour.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(mono.At(0, 0), kWhite);
  EXPECT_EQ(mono.At(1, 0), 0u);
  EXPECT_EQ(mono.At(2, 0), 0u);
}

TEST(RasterTest, MonochromeToColourUsesTextAndBackgroundColours) {
  MemoryDc mono(2, 1, 1);
  mono.Pixels().At(0, 0) = 0;
  mono.Pixels().At(1, 0) = kWhite;
  MemoryDc colour(2, 1, 32, 0x00777777u);
  // The destination's colours count here: 0 bits take the text colour and 1 bits the background
  // colour.
  colour.dc.SetTextColor(RGB(10, 20, 30));
  colour.dc.SetBkColor(RGB(40, 50, 60));
  ASSERT_TRUE(colour.dc.BitBlt(0, 0, 2, 1, &mono.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(colour.At(0, 0), gdi::PixelFromColor(RGB(10, 20, 30)));
  EXPECT_EQ(colour.At(1, 0), gdi::PixelFromColor(RGB(40, 50, 60)));
}

TEST(RasterTest, MaskTechniqueDrawsOnlyTheNonWhitePixels) {
  // A 2 x 2 picture on white: one red pixel. The mask marks white; the picture is blackened
  // where white; then AND the mask and OR the picture onto the screen.
  MemoryDc picture(2, 2, 32, kWhite);
  picture.Pixels().At(1, 0) = 0x00FF0000u;
  MemoryDc mask(2, 2, 1);
  picture.dc.SetBkColor(RGB(255, 255, 255));
  ASSERT_TRUE(mask.dc.BitBlt(0, 0, 2, 2, &picture.dc, 0, 0, SRCCOPY));
  // Now white mask bits expand to black and clear the picture, while black bits expand to white
  // and keep it. With the colours left as they were, the AND would erase the red pixel instead.
  picture.dc.SetBkColor(RGB(0, 0, 0));
  picture.dc.SetTextColor(RGB(255, 255, 255));
  ASSERT_TRUE(picture.dc.BitBlt(0, 0, 2, 2, &mask.dc, 0, 0, SRCAND));
  EXPECT_EQ(picture.At(0, 0), 0u);
  EXPECT_EQ(picture.At(1, 0), 0x00FF0000u);

  MemoryDc screen(4, 4, 32, 0x00336699u);
  // The opposite colours: white mask bits keep the screen, and black bits clear the spot that the
  // picture is then ORed into.
  screen.dc.SetBkColor(RGB(255, 255, 255));
  screen.dc.SetTextColor(RGB(0, 0, 0));
  ASSERT_TRUE(screen.dc.BitBlt(1, 1, 2, 2, &mask.dc, 0, 0, SRCAND));
  ASSERT_TRUE(screen.dc.BitBlt(1, 1, 2, 2, &picture.dc, 0, 0, SRCPAINT));
  EXPECT_EQ(screen.At(2, 1), 0x00FF0000u);
  EXPECT_EQ(screen.At(1, 1), 0x00336699u);
  EXPECT_EQ(screen.At(2, 2), 0x00336699u);
  EXPECT_EQ(screen.At(0, 0), 0x00336699u);
}

TEST(RasterTest, StretchBltSamplesTheNearestSourcePixel) {
  MemoryDc src(2, 1, 32);
  src.Pixels().At(0, 0) = 0x00000001u;
  src.Pixels().At(1, 0) = 0x00000002u;
  MemoryDc dest(6, 2, 32, 0);
  ASSERT_TRUE(dest.dc.StretchBlt(0, 0, 6, 2, &src.dc, 0, 0, 2, 1, SRCCOPY));
  // Each source pixel covers three columns: column 2 maps to 2 * 2 / 6 = 0 and column 3 to 3 * 2 /
  // 6 = 1.
  const Pixel expected[] = {1, 1, 1, 2, 2, 2};
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(dest.At(x, 0), expected[x]) << x;
    EXPECT_EQ(dest.At(x, 1), expected[x]) << x;
  }
}

TEST(RasterTest, CopyWithinOneSurfaceHandlesOverlap) {
  MemoryDc s(4, 1, 32);
  for (int x = 0; x < 4; ++x) s.Pixels().At(x, 0) = static_cast<Pixel>(x + 1);
  // Source and destination overlap by two pixels. The source must count as it was before the call:
  // reading the changed pixel 1 would give 3 ^ 3 = 0 at pixel 2 instead of 3 ^ 2 = 1.
  ASSERT_TRUE(s.dc.BitBlt(1, 0, 3, 1, &s.dc, 0, 0, SRCINVERT));
  EXPECT_EQ(s.At(1, 0), 2u ^ 1u);
  EXPECT_EQ(s.At(2, 0), 3u ^ 2u);
  EXPECT_EQ(s.At(3, 0), 4u ^ 3u);
}

TEST(RasterTest, SourceOutsideItsSurfaceLeavesDestinationAlone) {
  MemoryDc src(2, 2, 32, 0x00AAAAAAu);
  MemoryDc dest(4, 4, 32, 0x00555555u);
  // From (1, 1) only one source pixel remains inside the 2 x 2 bitmap. The rest of the destination
  // is skipped, and the call still succeeds.
  ASSERT_TRUE(dest.dc.BitBlt(0, 0, 4, 4, &src.dc, 1, 1, SRCCOPY));
  EXPECT_EQ(dest.At(0, 0), 0x00AAAAAAu);
  EXPECT_EQ(dest.At(1, 0), 0x00555555u);
  EXPECT_EQ(dest.At(0, 1), 0x00555555u);
}

}  // namespace
