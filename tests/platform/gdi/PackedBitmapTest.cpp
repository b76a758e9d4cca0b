#include "platform/gdi/PackedBitmap.h"

#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "platform/gdi/ImageCodec.h"

namespace {

using gdi::Pixel;
using gdi::testing::MemoryDc;

constexpr Pixel kUntouched = 0x00ABCDEF;

// Every pixel different, and more rows than fit in a whole number of bands.
gdi::Surface Picture() {
  gdi::Surface s(70, 100, 24);
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) s.At(x, y) = static_cast<Pixel>(x | y << 8 | ((x * 7 + y) & 0xFF) << 16);
  }
  return s;
}

TEST(PackedBitmap, DrawsAnyPartAsTheWholePictureWould) {
  const gdi::Surface source = Picture();
  const auto png = gdi::EncodePng(source, false);
  ASSERT_TRUE(png);
  const auto packed = gdi::PackedBitmap::FromImage(*png);
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->Size(), CSize(70, 100));
  EXPECT_LT(packed->PackedBytes(), 70u * 100 * 4);

  const CRect parts[] = {
      {0, 0, 70, 100},    // the whole picture
      {10, 30, 50, 70},   // across a band boundary
      {0, 90, 70, 100},   // the short last band
      {69, 63, 70, 65},   // two pixels on either side of a boundary
      {60, 95, 90, 130},  // reaching past the picture: only the part inside is drawn
  };
  for (const CRect& part : parts) {
    SCOPED_TRACE(testing::Message() << part.left << "," << part.top << " " << part.right << "," << part.bottom);
    MemoryDc mem(90, 120, 32, kUntouched);
    packed->Draw(mem.dc, 5, 7, part);
    CRect drawn;
    drawn.IntersectRect(part, CRect(0, 0, 70, 100));
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 90; ++x) {
        const CPoint from(x - 5 + part.left, y - 7 + part.top);
        const bool inside = x >= 5 && y >= 7 && drawn.PtInRect(from);
        const Pixel want = inside ? source.At(from.x, from.y) : kUntouched;
        ASSERT_EQ(mem.At(x, y) & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
      }
    }
  }
}

TEST(PackedBitmap, KeepsToTheClipAndRefusesWhatIsNoPicture) {
  const auto png = gdi::EncodePng(Picture(), false);
  const auto packed = gdi::PackedBitmap::FromImage(*png);
  ASSERT_TRUE(packed);
  MemoryDc mem(70, 100, 32, kUntouched);
  mem.dc.IntersectClipRect(20, 40, 30, 45);
  packed->Draw(mem.dc, 0, 0, CRect(0, 0, 70, 100));
  EXPECT_NE(mem.At(25, 42), kUntouched);
  EXPECT_EQ(mem.At(25, 39), kUntouched);
  EXPECT_EQ(mem.At(31, 42), kUntouched);

  const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_FALSE(gdi::PackedBitmap::FromImage(junk));
}

}  // namespace
