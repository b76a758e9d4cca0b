/*
 * Builds PNG and BMP files in memory and checks what the decoders make of them, then tests
 * encoding, CImage and the embedded resources. PNG input goes from a PngRecipe through WritePng
 * and libpng, so the decoder meets files written by an independent encoder. BMP input comes byte
 * by byte from MakeBmp, which can vary depth, header kind and row order. The tests for broken
 * files start from a good file, prove that it loads, and then damage single fields at fixed
 * offsets, so those offsets depend on the exact layout the builders write.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "GdiTestSupport.h"
#include "platform/gdi/Image.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/Resources.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace {

using gdi::MakePixel;
using gdi::Pixel;
using Bytes = std::vector<std::uint8_t>;

// ---- PNG files of every kind, written with libpng ----

struct PngRecipe {
  // Color type, bit depth and pixels must agree: WritePng takes the row size from the pixel count
  // and does not check it against the format.
  int colorType;
  int bitDepth;
  int width = 2;
  int height = 2;
  Bytes pixels;  // packed rows as the format stores them
  std::vector<png_color> palette = {};
  // Alpha values for the first palette entries. Entries beyond the end of this list are opaque
  // under the PNG rules.
  Bytes transparency = {};
  bool interlaced = false;
};

// Write callback for libpng. The io pointer is the Bytes object that WritePng registered, so the
// file grows in memory and needs no flush function.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

Bytes WritePng(const PngRecipe& recipe) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this point, so it has to be set before the first call
  // that can fail. A refused recipe then yields an empty file and a test failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng refused the test picture";
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, recipe.width, recipe.height, recipe.bitDepth, recipe.colorType,
               recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The palette goes in before the transparency because the alpha values refer to its entries, and
  // both must be set before png_write_info writes the header chunks.
  if (!recipe.palette.empty()) png_set_PLTE(png, info, recipe.palette.data(), static_cast<int>(recipe.palette.size()));
  if (!recipe.transparency.empty()) {
    png_set_tRNS(png, info, recipe.transparency.data(), static_cast<int>(recipe.transparency.size()), nullptr);
  }
  png_write_info(png, info);
  // Rows are packed without padding, so the byte count must be a multiple of the height. The 2 x 2
  // RGBA picture has 16 bytes and thus 8 per row; the 1-bit one has 2 bytes and 1 per row.
  const std::size_t rowBytes = recipe.pixels.size() / recipe.height;
  std::vector<png_bytep> rows;
  for (int y = 0; y < recipe.height; ++y) rows.push_back(const_cast<png_bytep>(recipe.pixels.data() + y * rowBytes));
  // Takes all rows at once, which lets libpng run the interlace passes itself when the recipe asks
  // for them.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Pictures with an alpha channel or palette transparency must come out 32 bits deep, the others
// 24, whatever their depth in the file. A pixel without alpha has a zero top byte.
TEST(PngTest, EveryColourTypeDecodesKeepingItsDepth) {
  struct Case {
    const char* name;
    PngRecipe recipe;
    int depth;
    Pixel topLeft;
    Pixel bottomRight;
  };
  // MakePixel takes blue, green, red, alpha, so the stored bytes 10, 20, 30, 40 become
  // MakePixel(30, 20, 10, 40). In the 1-bit rows the highest bit is the left pixel: 0x40 is index
  // 0, then index 1. Samples of 16 bits keep their high byte, 0x1200 giving 0x12. The transparent
  // palette entry keeps its red although its alpha is 0.
  const Case cases[] = {
      {"rgba",
       {PNG_COLOR_TYPE_RGBA, 8, 2, 2, {10, 20, 30, 40, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 255}},
       32,
       MakePixel(30, 20, 10, 40),
       MakePixel(3, 2, 1, 255)},
      {"rgb",
       {PNG_COLOR_TYPE_RGB, 8, 2, 2, {10, 20, 30, 0, 0, 0, 0, 0, 0, 1, 2, 3}},
       24,
       MakePixel(30, 20, 10, 0),
       MakePixel(3, 2, 1, 0)},
      {"palette",
       {PNG_COLOR_TYPE_PALETTE, 8, 2, 2, {0, 1, 1, 0}, {{255, 0, 0}, {0, 0, 255}}},
       24,
       MakePixel(0, 0, 255, 0),
       MakePixel(0, 0, 255, 0)},
      {"palette 1-bit",
       {PNG_COLOR_TYPE_PALETTE, 1, 2, 2, {0x40, 0x40}, {{255, 0, 0}, {0, 255, 0}}},
       24,
       MakePixel(0, 0, 255, 0),
       MakePixel(0, 255, 0, 0)},
      {"grey", {PNG_COLOR_TYPE_GRAY, 8, 2, 2, {7, 0, 0, 200}}, 24, MakePixel(7, 7, 7, 0), MakePixel(200, 200, 200, 0)},
      {"grey 1-bit",
       {PNG_COLOR_TYPE_GRAY, 1, 2, 2, {0x80, 0x40}},
       24,
       MakePixel(255, 255, 255, 0),
       MakePixel(255, 255, 255, 0)},
      {"grey alpha",
       {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, 2, {7, 9, 0, 0, 0, 0, 200, 255}},
       32,
       MakePixel(7, 7, 7, 9),
       MakePixel(200, 200, 200, 255)},
      {"rgba 16-bit",
       {PNG_COLOR_TYPE_RGBA, 16, 1, 1, {0x12, 0x00, 0x34, 0x00, 0x56, 0x00, 0x78, 0x00}},
       32,
       MakePixel(0x56, 0x34, 0x12, 0x78),
       MakePixel(0x56, 0x34, 0x12, 0x78)},
      {"palette with transparency",
       {PNG_COLOR_TYPE_PALETTE, 8, 2, 2, {0, 1, 1, 0}, {{255, 0, 0}, {0, 0, 255}}, {0}},
       32,
       MakePixel(0, 0, 255, 0),
       MakePixel(0, 0, 255, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = gdi::DecodePng(WritePng(c.recipe));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->surface->Depth(), c.depth);
    EXPECT_EQ(decoded->hasAlpha, c.depth == 32);
    EXPECT_EQ(decoded->surface->At(0, 0), c.topLeft);
    const auto& s = *decoded->surface;
    // The corner is taken from the decoded size, since the 16-bit case is only 1 x 1 and both
    // checks then read the same pixel.
    EXPECT_EQ(s.At(s.Width() - 1, s.Height() - 1), c.bottomRight);
  }
}

// Nine pixels a side reach past the 8 x 8 tile on which Adam7 interlacing works, so the partly
// filled tiles at the edges are covered too.
TEST(PngTest, InterlacedPictureDecodesLikeAPlainOne) {
  PngRecipe recipe{PNG_COLOR_TYPE_RGB, 8, 9, 9, Bytes(9 * 9 * 3)};
  // The 243 byte values all differ, because 7 is odd and there are fewer than 256 of them. A pixel
  // put in the wrong place therefore cannot go unnoticed.
  for (std::size_t i = 0; i < recipe.pixels.size(); ++i) recipe.pixels[i] = static_cast<std::uint8_t>(i * 7);
  auto plain = gdi::DecodePng(WritePng(recipe));
  recipe.interlaced = true;
  auto interlaced = gdi::DecodePng(WritePng(recipe));
  ASSERT_TRUE(plain && interlaced);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) ASSERT_EQ(plain->surface->At(x, y), interlaced->surface->At(x, y));
  }
}

TEST(PngTest, BrokenFilesAreNotLoaded) {
  const Bytes good = WritePng({PNG_COLOR_TYPE_RGBA, 8, 4, 4, Bytes(64, 0x80)});
  ASSERT_TRUE(gdi::DecodePng(good));

  Bytes truncated(good.begin(), good.begin() + good.size() / 2);
  Bytes badCrc = good;
  // The header checksum occupies bytes 29 to 32, so the width, height and format stay valid and
  // only the checksum disagrees.
  badCrc[30] ^= 0xFF;  // inside the header chunk
  Bytes huge = WritePng({PNG_COLOR_TYPE_RGBA, 8, 1, 1, Bytes(4, 0)});
  // Claim 16000 x 16000 in the header and fix its checksum: far more than the data can hold.
  auto put32 = [](Bytes& b, std::size_t at, std::uint32_t v) {
    // PNG stores its numbers with the highest byte first.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  put32(huge, 16, 16000);
  put32(huge, 20, 16000);
  // The checksum covers the chunk type and its data, 4 + 13 = 17 bytes from offset 12. It has to
  // be computed after the new width and height are in place, or the file would be refused for its
  // checksum and not for its size.
  put32(huge, 29, static_cast<std::uint32_t>(crc32(0, huge.data() + 12, 17)));
  const Bytes empty;
  const Bytes notPng = {'B', 'M', 1, 2, 3};
  for (const Bytes* bad : std::initializer_list<const Bytes*>{&truncated, &badCrc, &huge, &empty, &notPng})
    EXPECT_FALSE(gdi::DecodePng(*bad));
}

// ---- BMP files, built byte by byte ----

struct BmpBuilder {
  Bytes b;
  // BMP numbers are stored with the lowest byte first. Only the low 16 bits of the argument are
  // written.
  void U16(std::uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
};

// A 3 x 2 picture: top row red, green, blue; bottom row white, black, grey (128) where the
// depth can hold it. Palette pictures use the indexes 0..5 into a six-colour palette.
Bytes MakeBmp(int bits, bool core, bool topDown) {
  // Indexed by row from the top, column, and channel in the order red, green, blue.
  const std::uint8_t rgb[2][3][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                                     {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}}};
  // A core header has no colour count: its palette always holds 2^bits entries.
  const int used = bits == 1 ? 2 : (bits <= 8 ? 6 : 0);
  const int paletteCount = core && bits <= 8 ? 1 << bits : used;
  // Core palettes hold three bytes per colour; the longer header uses four, the last one being
  // zero here.
  const int entry = core ? 3 : 4;
  const int header = core ? 12 : 40;
  // Rows are padded to a multiple of four bytes. At 24 bits, 3 * 24 = 72 bits need 9 bytes and
  // take 12; at 1 bit, 3 bits take 4 bytes.
  const int stride = ((3 * bits + 31) / 32) * 4;
  // The pixels follow the 14-byte file header, the info header and the palette. For 24 bits with
  // the long header that is 14 + 40 + 0 = 54.
  const int offset = 14 + header + paletteCount * entry;
  BmpBuilder f;
  f.b = {'B', 'M'};
  f.U32(offset + stride * 2);
  f.U32(0);
  f.U32(offset);
  f.U32(header);
  if (core) {
    f.U16(3);
    f.U16(2);
    f.U16(1);
    f.U16(bits);
  } else {
    f.U32(3);
    // A negative height marks rows stored from the top down.
    f.U32(topDown ? static_cast<std::uint32_t>(-2) : 2);
    f.U16(1);
    f.U16(bits);
    f.U32(0);
    f.U32(stride * 2);
    f.U32(2835);
    f.U32(2835);
    f.U32(used);
    f.U32(0);
  }
  // Palette: black and white for 1 bit, else the six colours in row order.
  const std::uint8_t unused[3] = {0, 0, 0};
  for (int i = 0; i < paletteCount; ++i) {
    // With 1 bit, entry 0 is black and entry 1 white. Entries beyond the six colours, which only
    // core palettes have, are filled with black.
    const std::uint8_t* c = i >= used ? unused : bits == 1 ? (i == 0 ? rgb[1][1] : rgb[1][0]) : rgb[i / 3][i % 3];
    f.b.push_back(c[2]);
    f.b.push_back(c[1]);
    f.b.push_back(c[0]);
    if (!core) f.b.push_back(0);
  }
  for (int stored = 0; stored < 2; ++stored) {
    // Without topDown the bottom row is stored first, so stored row 0 is picture row 1.
    const int y = topDown ? stored : 1 - stored;
    // Starting from zero lets the packed depths OR their bits in and leaves the padding zero.
    Bytes row(stride, 0);
    for (int x = 0; x < 3; ++x) {
      const std::uint8_t* c = rgb[y][x];
      switch (bits) {
        // Only red and white exceed 128 in the first channel. Grey is exactly 128 and becomes
        // black, so both rows are stored as 0x80.
        case 1: row[0] |= c[0] > 128 ? 0x80 >> x : 0; break;
        // The left pixel of each pair sits in the high half of the byte: indexes 3, 4, 5 of the
        // bottom row give 0x34, 0x50.
        case 4: row[x / 2] |= (y * 3 + x) << (x % 2 ? 0 : 4); break;
        case 8: row[x] = static_cast<std::uint8_t>(y * 3 + x); break;
        case 24:
          row[x * 3] = c[2];
          row[x * 3 + 1] = c[1];
          row[x * 3 + 2] = c[0];
          break;
        case 32:
          row[x * 4] = c[2];
          row[x * 4 + 1] = c[1];
          row[x * 4 + 2] = c[0];
          // A fourth byte that is neither 0 nor 255 shows whether the decoder carries it over.
          row[x * 4 + 3] = 0x7F;
          break;
      }
    }
    f.b.insert(f.b.end(), row.begin(), row.end());
  }
  return f.b;
}

TEST(BmpTest, EveryDepthHeaderAndRowOrderDecodes) {
  for (int bits : {1, 4, 8, 24, 32}) {
    for (bool core : {false, true}) {
      for (bool topDown : {false, true}) {
        if (core && (topDown || bits == 32)) continue;  // the core header has neither
        SCOPED_TRACE(::testing::Message() << bits << " bits, core " << core << ", top-down " << topDown);
        auto decoded = gdi::DecodeBmp(MakeBmp(bits, core, topDown));
        ASSERT_TRUE(decoded);
        const gdi::Surface& s = *decoded->surface;
        ASSERT_EQ(s.Width(), 3);
        ASSERT_EQ(s.Height(), 2);
        // Depths 4, 8 and 24 all decode to 24, while 1 and 32 stay as they are.
        EXPECT_EQ(s.Depth(), bits == 1 ? 1 : (bits == 32 ? 32 : 24));
        // Drops the top byte, which holds 0x7F in the 32-bit pictures, so one comparison serves
        // all colour depths.
        const Pixel rgbMask = 0x00FFFFFFu;
        if (bits == 1) {
          EXPECT_EQ(s.At(0, 0), 0x00FFFFFFu);  // red is bright in the first channel -> white
          EXPECT_EQ(s.At(0, 1), 0x00FFFFFFu);
          EXPECT_EQ(s.At(1, 1), 0u);
          continue;
        }
        EXPECT_EQ(s.At(0, 0) & rgbMask, gdi::PixelFromColor(RGB(255, 0, 0)));
        EXPECT_EQ(s.At(2, 0) & rgbMask, gdi::PixelFromColor(RGB(0, 0, 255)));
        EXPECT_EQ(s.At(0, 1) & rgbMask, gdi::PixelFromColor(RGB(255, 255, 255)));
        EXPECT_EQ(s.At(2, 1) & rgbMask, gdi::PixelFromColor(RGB(128, 128, 128)));
        if (bits == 32) {
          EXPECT_EQ(gdi::PixelA(s.At(1, 1)), 0x7F);
        }
      }
    }
  }
}

TEST(BmpTest, BrokenFilesAreNotLoaded) {
  const Bytes good = MakeBmp(24, false, false);
  ASSERT_TRUE(gdi::DecodeBmp(good));
  // The missing byte is only row padding, as 9 of the last row's 12 bytes are pixels. The file
  // must be refused all the same.
  Bytes truncated(good.begin(), good.end() - 1);
  Bytes huge = good;
  huge[18] = 0xFF;  // width 255 with the same few bytes of pixels
  huge[22] = 0xFF;
  Bytes badDepth = good;
  badDepth[28] = 16;
  Bytes compressed = good;
  compressed[30] = 1;  // run-length encoding is not read
  // Ends six bytes into the info header, in the middle of the width.
  Bytes shortHeader(good.begin(), good.begin() + 20);
  Bytes zeroWidth = good;
  // The width of 3 fits in its low byte, so clearing that byte makes it 0.
  zeroWidth[18] = 0;
  // A 42-byte header announcing channel masks that would lie beyond the end of the file.
  const Bytes masksPastTheEnd = {0x42, 0x4d, 0x46, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x0b, 0x00, 0x00, 0x00,
                                 0x2a, 0x00, 0x00, 0x00, 0x99, 0x51, 0x0a, 0x10, 0x00, 0x61, 0x00, 0x00, 0x01, 0x00,
                                 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00,
                                 0x75, 0x75, 0x75, 0x75, 0x75, 0x75, 0x02, 0x99, 0x03, 0x04, 0x07, 0x5d, 0x00, 0x00};
  for (const Bytes* bad : std::initializer_list<const Bytes*>{&truncated, &huge, &badDepth, &compressed, &shortHeader,
                                                              &zeroWidth, &masksPastTheEnd}) {
    EXPECT_FALSE(gdi::DecodeBmp(*bad));
  }
}

// ---- Encoding, CImage and resources ----

TEST(ImageTest, EncodedSurfaceDecodesToTheSamePixels) {
  gdi::Surface s(3, 2, 32);
  // The alpha values 100 to 105 are all non-zero, so dropping them in the opaque file makes a
  // visible difference.
  for (int i = 0; i < 6; ++i) s.At(i % 3, i / 3) = MakePixel(i * 40, 255 - i * 40, i, 100 + i);
  auto withAlpha = gdi::EncodePng(s, true);
  auto opaque = gdi::EncodePng(s, false);
  ASSERT_TRUE(withAlpha && opaque);
  auto a = gdi::DecodePng(*withAlpha);
  auto b = gdi::DecodePng(*opaque);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->surface->Depth(), 32);
  EXPECT_EQ(b->surface->Depth(), 24);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(a->surface->At(i % 3, i / 3), s.At(i % 3, i / 3));
    EXPECT_EQ(b->surface->At(i % 3, i / 3), s.At(i % 3, i / 3) & 0x00FFFFFFu);
  }
}

TEST(ImageTest, DrawBlendsImagesWithAlphaAndCopiesTheOthers) {
  gdi::testing::MemoryDc screen(4, 1, 32, MakePixel(100, 100, 100, 0));
  CImage alpha;
  ASSERT_TRUE(alpha.Create(1, 1, 32, CImage::createAlphaChannel));
  *static_cast<Pixel*>(alpha.GetBits()) = MakePixel(0, 0, 0, 0);  // fully transparent
  // The single pixel is stretched over the left half of the screen. A plain copy would turn it
  // black; blending with alpha 0 leaves the grey.
  ASSERT_TRUE(alpha.Draw(&screen.dc, CRect(0, 0, 2, 1)));
  EXPECT_EQ(screen.At(0, 0), MakePixel(100, 100, 100, 0));

  CImage plain;
  ASSERT_TRUE(plain.Create(1, 1, 24));
  *static_cast<Pixel*>(plain.GetBits()) = MakePixel(1, 2, 3, 0);
  ASSERT_TRUE(plain.Draw(&screen.dc, CRect(2, 0, 4, 1)));
  EXPECT_EQ(screen.At(3, 0), MakePixel(1, 2, 3, 0));
  EXPECT_EQ(plain.GetPitch(), 4);
}

TEST(ImageTest, FailedLoadLeavesTheImageNull) {
  CImage image;
  // The image starts out with a picture, so being null afterwards proves that the failed load
  // released it.
  ASSERT_TRUE(image.Create(2, 2, 32));
  const Bytes junk = {1, 2, 3};
  EXPECT_FALSE(image.Load(junk));
  EXPECT_TRUE(image.IsNull());
  EXPECT_FALSE(image.Load(std::string("/nonexistent/picture.png")));
}

TEST(ImageTest, APictureThatIsNoRegularFileIsRefusedWithoutWaiting) {
  testing_files::TempDir dir;
  const auto fifo = dir / "mask.bmp";
  ASSERT_TRUE(testing_files::MakeFifo(fifo));
  // Opening a named pipe for reading normally blocks until a writer appears, and none does here.
  // The load and the raw file read must both return failure instead of waiting.
  EXPECT_TRUE(testing_files::ReturnsTrueInAChild([&] {
    CImage image;
    return !image.Load(fifo.string()) && image.IsNull() && !gdi::ReadFileBytes(fifo.string());
  }));
}

TEST(ImageTest, SaveWritesAPngThatLoadsBack) {
  const auto path = std::filesystem::temp_directory_path() / "gdi-image-test.png";
  CImage image;
  ASSERT_TRUE(image.Create(5, 4, 32, CImage::createAlphaChannel));
  image.Surface()->Fill(MakePixel(9, 8, 7, 6));
  ASSERT_TRUE(image.Save(path.string()));
  CImage back;
  ASSERT_TRUE(back.Load(path.string()));
  EXPECT_EQ(back.GetBPP(), 32);
  EXPECT_TRUE(back.HasAlpha());
  // Reads the last pixel of the 5 x 4 picture; its alpha of 6 must survive the trip through the
  // file.
  EXPECT_EQ(*static_cast<const Pixel*>(back.GetPixelAddress(4, 3)), MakePixel(9, 8, 7, 6));
  std::filesystem::remove(path);
}

TEST(ResourceTest, EmbeddedFilesAreFoundByTypeAndId) {
  // Relies on the test program having a TEXT resource 7 and a PNG resource 136 with alpha. Type
  // and id are both part of the key, so neither finds an entry alone.
  const auto& table = gdi::ResourceTable::Program();
  auto text = table.Find("TEXT", 7);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text->begin(), text->end()), "hello");
  auto png = table.Find("PNG", 136);
  ASSERT_TRUE(png);
  CImage image;
  EXPECT_TRUE(image.Load(*png));
  EXPECT_EQ(image.GetBPP(), 32);
  EXPECT_FALSE(table.Find("PNG", 0));
  EXPECT_FALSE(table.Find("PNG", 7)) << "the id exists under another type only";
  EXPECT_FALSE(table.Find("BITMAP", 136));
}

TEST(ResourceTest, LoadBitmapOfAMissingIdFails) {
  CBitmap bm;
  EXPECT_FALSE(bm.LoadBitmap(129));
  EXPECT_FALSE(bm.IsCreated());
}

}  // namespace
