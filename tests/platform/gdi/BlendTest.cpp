/*
 * Checks alpha blending and premultiplying to the exact channel value. The tests go from the
 * rounding division MulDiv255 to whole AlphaBlend calls with constant alpha, per-pixel alpha and
 * both, and then to stretching, clipping and refused rectangles. Most fill small memory surfaces,
 * blend one onto the other and compare pixels with results worked out by hand; one compares random
 * rows with a formula built on MulDiv255, and so relies on the first test. Pixels are given as
 * blue, green, red, alpha.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "GdiTestSupport.h"
#include "platform/gdi/Blend.h"

namespace {

using gdi::MakePixel;
using gdi::Pixel;
using gdi::testing::MemoryDc;

BLENDFUNCTION Constant(std::uint8_t alpha) {
  BLENDFUNCTION b;
  b.SourceConstantAlpha = alpha;
  return b;
}

// AC_SRC_ALPHA makes the source's own alpha count; the default constant of 255 leaves the source
// unscaled.
BLENDFUNCTION PerPixel(std::uint8_t constant = 255) {
  BLENDFUNCTION b;
  b.SourceConstantAlpha = constant;
  b.AlphaFormat = AC_SRC_ALPHA;
  return b;
}

TEST(BlendTest, MulDiv255RoundsToNearestForEveryOperandPair) {
  for (std::uint32_t x = 0; x < 256; ++x) {
    for (std::uint32_t a = 0; a < 256; ++a) {
      // No pair lies exactly halfway, since 255 is odd, so the result does not depend on how ties
      // are rounded. For 200 and 55 it is 11000 / 255 = 43.1, so 43.
      ASSERT_EQ(gdi::MulDiv255(x, a), static_cast<std::uint32_t>(std::lround(x * a / 255.0))) << x << " " << a;
    }
  }
}

TEST(BlendTest, ConstantAlphaBlackOverKnownPixelsGivesExactColours) {
  // The translucent panels: a one-pixel black source at alpha 200 stretched over the area.
  struct Case {
    Pixel dest;
    Pixel expected;
  };
  const Case cases[] = {
      {MakePixel(200, 150, 100, 0), MakePixel(43, 32, 22, 0)},  // 200*55/255 = 43.1, 150 -> 32.4, 100 -> 21.6
      {MakePixel(255, 255, 255, 255), MakePixel(55, 55, 55, 55)},
      {MakePixel(0, 0, 0, 0), MakePixel(0, 0, 0, 0)},
      {MakePixel(3, 2, 1, 0), MakePixel(1, 0, 0, 0)},  // 3*55/255 = 0.65 rounds up, 2 -> 0.43 down
  };
  for (const Case& c : cases) {
    // The target covers columns 1 to 4 and rows 1 to 2 of a 6 x 4 surface. Its first and last
    // pixels are checked, and the surface's corners just outside it.
    MemoryDc dest(6, 4, 32, c.dest);
    MemoryDc black(1, 1, 32, 0);
    ASSERT_TRUE(dest.dc.AlphaBlend(1, 1, 4, 2, &black.dc, 0, 0, 1, 1, Constant(200)));
    EXPECT_EQ(dest.At(1, 1), c.expected);
    EXPECT_EQ(dest.At(4, 2), c.expected);
    EXPECT_EQ(dest.At(0, 0), c.dest) << "outside the target";
    EXPECT_EQ(dest.At(5, 3), c.dest) << "outside the target";
  }
}

TEST(BlendTest, PerPixelAlphaOverPremultipliedSource) {
  struct Case {
    Pixel source;
    Pixel dest;
    Pixel expected;
  };
  // Alpha is blended like the colours: in the last case it is 128 + 255*127/255 = 255, while blue
  // and green are 0 + 63.75, so 64.
  const Case cases[] = {
      {MakePixel(10, 20, 30, 255), MakePixel(200, 200, 200, 0), MakePixel(10, 20, 30, 255)},  // opaque
      {MakePixel(0, 0, 0, 0), MakePixel(1, 2, 3, 4), MakePixel(1, 2, 3, 4)},                  // transparent
      // Half-covered red over grey: 64 + 128*127/255 = 64 + 63.75 -> 128.
      {MakePixel(0, 0, 64, 128), MakePixel(128, 128, 128, 255), MakePixel(64, 64, 128, 255)},
  };
  for (const Case& c : cases) {
    MemoryDc dest(5, 1, 32, c.dest);
    MemoryDc src(5, 1, 32, c.source);
    ASSERT_TRUE(dest.dc.AlphaBlend(0, 0, 5, 1, &src.dc, 0, 0, 5, 1, PerPixel()));
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dest.At(x, 0), c.expected) << x;
  }
}

TEST(BlendTest, ConstantAndPerPixelTogetherScaleTheSourceFirst) {
  // Source (0, 0, 200, 200) at constant 128 becomes (0, 0, 100, 100); then over white:
  // 100 + 255*155/255 = 255 for red, 0 + 155 = 155 for the others.
  MemoryDc dest(1, 1, 32, MakePixel(255, 255, 255, 255));
  MemoryDc src(1, 1, 32, MakePixel(0, 0, 200, 200));
  // The scaling rounds as well: 200*128/255 = 100.4 gives 100 for red and alpha, which leaves 155
  // for the destination.
  ASSERT_TRUE(dest.dc.AlphaBlend(0, 0, 1, 1, &src.dc, 0, 0, 1, 1, PerPixel(128)));
  EXPECT_EQ(dest.At(0, 0), MakePixel(155, 155, 255, 255));
}

TEST(BlendTest, VectorAndScalarPathsAgreeOnEveryRowLength) {
  // Rows of 1..19 pixels exercise the four-pixel loop and its tail.
  std::mt19937 rng(7);
  for (int width = 1; width < 20; ++width) {
    MemoryDc src(width, 1, 32);
    MemoryDc dest(width, 1, 32);
    MemoryDc expected(width, 1, 32);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t a = static_cast<std::uint8_t>(rng());
      // A valid premultiplied pixel: no channel above alpha.
      auto channel = [&] { return static_cast<std::uint8_t>(a ? rng() % (a + 1u) : 0); };
      src.Pixels().At(x, 0) = MakePixel(channel(), channel(), channel(), a);
      dest.Pixels().At(x, 0) = static_cast<Pixel>(rng());
      const Pixel s = src.At(x, 0), d = dest.At(x, 0);
      Pixel e = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        // Source plus destination times (255 - alpha), one byte at a time. A colour is at most
        // alpha and the second part at most 255 - alpha, so the sum fits in its byte and nothing
        // carries into the next.
        e |= (((s >> shift) & 0xFF) + gdi::MulDiv255((d >> shift) & 0xFF, 255 - (s >> 24))) << shift;
      }
      expected.Pixels().At(x, 0) = e;
    }
    ASSERT_TRUE(dest.dc.AlphaBlend(0, 0, width, 1, &src.dc, 0, 0, width, 1, PerPixel()));
    for (int x = 0; x < width; ++x) ASSERT_EQ(dest.At(x, 0), expected.At(x, 0)) << "width " << width << " x " << x;
  }
}

TEST(BlendTest, StretchedSourceAndClippedDestination) {
  // A 2 x 1 source stretched over 4 x 2: left half from the first pixel, right half from the second.
  MemoryDc dest(6, 3, 32, 0);
  MemoryDc src(2, 1, 32);
  src.Pixels().At(0, 0) = MakePixel(255, 0, 0, 255);
  src.Pixels().At(1, 0) = MakePixel(0, 255, 0, 255);
  CRgn clip;
  // Clips to columns 0 to 3, so the last column of the target, 4, must stay untouched. The
  // target's columns 1 and 2 take the first source pixel and 3 the second.
  clip.CreateRectRgn(0, 0, 4, 3);
  dest.dc.SelectClipRgn(&clip);
  ASSERT_TRUE(dest.dc.AlphaBlend(1, 1, 4, 2, &src.dc, 0, 0, 2, 1, PerPixel()));
  EXPECT_EQ(dest.At(1, 1), MakePixel(255, 0, 0, 255));
  EXPECT_EQ(dest.At(2, 2), MakePixel(255, 0, 0, 255));
  EXPECT_EQ(dest.At(3, 1), MakePixel(0, 255, 0, 255));
  EXPECT_EQ(dest.At(4, 1), 0u) << "clipped away";
  EXPECT_EQ(dest.At(0, 1), 0u);
}

TEST(BlendTest, SourceRectangleOutsideTheSourceIsRefused) {
  MemoryDc dest(4, 4, 32, 0x11111111u);
  MemoryDc src(2, 2, 32, 0xFFFFFFFFu);
  // A 2 x 2 rectangle that starts at (1, 1) reaches column and row 3 of a source that ends at 2.
  // The next call has a negative width. Both must fail and leave the destination as it was.
  EXPECT_FALSE(dest.dc.AlphaBlend(0, 0, 4, 4, &src.dc, 1, 1, 2, 2, PerPixel()));
  EXPECT_FALSE(dest.dc.AlphaBlend(0, 0, -1, 4, &src.dc, 0, 0, 2, 2, PerPixel()));
  EXPECT_EQ(dest.At(0, 0), 0x11111111u);
}

TEST(BlendTest, PremultiplyRoundsDown) {
  struct Case {
    Pixel in;
    Pixel out;
  };
  // Fractions are dropped here, where MulDiv255 rounds to nearest: at alpha 254, 1 gives 0.996 and
  // becomes 0, and 3 gives 2.99 and becomes 2. Alpha itself is kept.
  const Case cases[] = {
      {MakePixel(200, 100, 50, 128), MakePixel(100, 50, 25, 128)},
      {MakePixel(200, 100, 50, 0), MakePixel(0, 0, 0, 0)},
      {MakePixel(200, 100, 50, 255), MakePixel(200, 100, 50, 255)},
      {MakePixel(255, 1, 3, 254), MakePixel(254, 0, 2, 254)},
  };
  for (const Case& c : cases) {
    gdi::Surface s(1, 1, 32);
    s.At(0, 0) = c.in;
    gdi::PremultiplyAlpha(s);
    EXPECT_EQ(s.At(0, 0), c.out);
  }
}

}  // namespace
