/*
 * Checks how a mask bitmap becomes a window region and where that mask is loaded from. Mask builds
 * small bitmaps from text, BitmapToRegion turns them into regions, and every pixel is compared
 * with the text it came from. The other tests cover the size of a bitmap's colour table and the
 * fallback from a picture file on disk to the built-in resource.
 */
#include "quillon/app/WndRegion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/platform/sys/FileTestSupport.h"
#include "tests/quillon/app/AppTestSupport.h"

namespace {

using app::CWndRegion;

// A 24-bit bitmap from rows of '#' (black, inside) and '.' (white, outside), top row first.
CBitmap Mask(const std::vector<std::string>& rows) {
  // The first row alone sets the width, so every row must be at least that long.
  const int w = static_cast<int>(rows[0].size());
  const int h = static_cast<int>(rows.size());
  // Five pixels take 15 bytes, padded to 16; six take 18 and need no padding.
  const int stride = (w * 3 + 1) / 2 * 2;  // rows rounded up to 16 bits
  std::vector<std::uint8_t> bits(static_cast<size_t>(stride * h), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t v = rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '.' ? 0xFF : 0x00;
      for (int c = 0; c < 3; ++c) bits[static_cast<size_t>(y * stride + x * 3 + c)] = v;
    }
  }
  CBitmap bitmap;
  EXPECT_TRUE(bitmap.CreateBitmap(w, h, 1, 24, bits.data()));
  return bitmap;
}

TEST(BitmapToRegion, NonWhiteRunsIncludingTheRightEdge) {
  const std::vector<std::string> rows = {
      "..##..",
      ".#####",  // reaches the right edge
      "######",
      "#.#..#",
  };
  CWndRegion region;
  auto rgn = region.BitmapToRegion(Mask(rows));
  ASSERT_TRUE(rgn);
  EXPECT_EQ(region.width, 6);
  EXPECT_EQ(region.height, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(rgn->PtInRegion(x, y), rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') << x << "," << y;
    }
  }
  // Row 1 is filled up to column 5, so its run must close exactly at the edge and not spill into
  // column 6.
  EXPECT_FALSE(rgn->PtInRegion(6, 1));
}

// A 12-byte header has 3-byte entries, so 4 bits give 16 * 3 = 48; longer headers have 4-byte
// entries. A nonzero used count replaces the full table size (20 * 4 = 80), and 24 or 32 bits have
// no table.
TEST(BitmapToRegion, ColourTableSizeFollowsTheHeader) {
  struct Case {
    std::uint32_t header;
    int bits;
    std::uint32_t used;
    int bytes;
  };
  const Case cases[] = {
      {12, 1, 0, 6},    {12, 4, 0, 48},  {12, 8, 0, 768}, {12, 24, 0, 0}, {40, 1, 0, 8},   {40, 4, 0, 64},
      {40, 8, 0, 1024}, {40, 8, 20, 80}, {40, 24, 0, 0},  {40, 32, 0, 0}, {124, 4, 5, 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CWndRegion::ColorTableBytes(c.header, c.bits, c.used), c.bytes) << c.header << "/" << c.bits;
  }
}

TEST(SkinMask, OnlyARegularPictureFileReplacesTheResource) {
  testing_files::TempDir dir;
  const std::string good = (dir / "good.bmp").string();
  app_test::WriteBmp24(good, 8, 5, [](int x, int) { return x < 4; });
  const std::string folder = (dir / "folder.bmp").string();
  std::filesystem::create_directory(folder);
  const std::string fifo = (dir / "fifo.bmp").string();
  // Nothing writes to this fifo, so a loader that simply opened it for reading would block and
  // hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string junk = (dir / "junk.bmp").string();
  std::ofstream(junk) << "not a picture";

  struct Case {
    std::string file;
    CSize size;  // the resource mask is 1000 x 750
  };
  const Case cases[] = {
      {good, {8, 5}},
      {folder, {1000, 750}},
      {fifo, {1000, 750}},
      {junk, {1000, 750}},
      {(dir / "missing.bmp").string(), {1000, 750}},
  };
  for (const Case& c : cases) {
    CBitmap mask;
    ASSERT_TRUE(app::LoadSkinMask(mask, c.file, 178)) << c.file;
    EXPECT_EQ(mask.GetSize(), c.size) << c.file;
  }
}

}  // namespace
