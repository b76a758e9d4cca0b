/*
 * Checks text drawing and measuring, the sharing of fonts and faces, and UTF-8 decoding. The
 * drawing tests use a fixture that selects a font into a memory DC with white text on black; they
 * draw, then look at the box of changed pixels or at the rectangle that DT_CALCRECT fills in. The
 * font tests talk to the engine or to CFont objects directly and need no DC. Bounds are mostly
 * tolerances, because the ink of a glyph does not fill its whole cell.
 */
#include <gtest/gtest.h>

#include "GdiTestSupport.h"
#include "platform/gdi/FontEngine.h"
#include "platform/sys/Utf8.h"

namespace {

using gdi::Pixel;
using gdi::testing::MemoryDc;

constexpr Pixel kBlack = 0;

// Columns and rows that hold any pixel other than the background.
CRect InkBox(const gdi::Surface& s, Pixel background) {
  // The box starts inside out (left = width, right = 0), so the first ink pixel sets all four
  // sides. With no ink it stays that way, and the test at the end turns it into an empty
  // rectangle.
  CRect box(s.Width(), s.Height(), 0, 0);
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      // Only the colour bits are compared, so a changed top byte alone is not ink; the background
      // passed in must have a zero top byte.
      if ((s.At(x, y) & 0x00FFFFFFu) == background) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box.IsRectEmpty() ? CRect() : box;
}

struct TextFixture : ::testing::Test {
  MemoryDc mem{200, 40, 32, kBlack};
  CFont font;
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no test measures text without its
    // font.
    ASSERT_TRUE(font.CreatePointFont(100, "宋体"));
    mem.dc.SelectObject(&font);
    mem.dc.SetBkMode(TRANSPARENT);
    mem.dc.SetTextColor(RGB(255, 255, 255));
  }
};

// Every Chinese family name is drawn from one CJK face and Latin runs from one Latin face,
// each file opened once, when a text first needs it, whatever the number of sizes.
TEST(FontTest, ChineseFamiliesShareOneCjkFaceAndLatinRunsOneLatinFace) {
  const std::string kCjk = "WenQuanYi Zen Hei";
  gdi::FontEngine engine;
  std::vector<std::shared_ptr<gdi::Font>> fonts;
  for (const char* asked : {"宋体", "楷体", "隶书", "MS Shell Dlg"}) {
    for (int height : {-13, -16}) {
      LOGFONT d;
      d.lfHeight = height;
      d.lfFaceName = asked;
      fonts.push_back(engine.Open(d));
      ASSERT_TRUE(fonts.back()) << asked;
      EXPECT_EQ(fonts.back()->Family(), kCjk) << asked;
      // A negative lfHeight asks for the em size itself, so -13 must give 13 pixels.
      EXPECT_EQ(fonts.back()->Metrics().emPixels, -height);
    }
  }
  EXPECT_EQ(engine.OpenFaceFiles(), 1u);
  fonts[0]->GlyphFor(U'标');
  EXPECT_EQ(engine.OpenFaceFiles(), 1u);
  // "Ctrl": a CJK face's "l" reads as "1"; Latin letters come from the Latin face.
  const std::string latin = fonts[0]->FamilyFor(U'l');
  EXPECT_NE(latin, kCjk);
  EXPECT_EQ(engine.OpenFaceFiles(), 2u);
  for (const auto& font : fonts) font->GlyphFor(U'C');
  EXPECT_EQ(engine.OpenFaceFiles(), 2u);
  EXPECT_EQ(fonts[0]->FamilyFor(U'标'), kCjk);
  EXPECT_NE(fonts[0]->GlyphFor(U'l').coverage, fonts[0]->GlyphFor(U'1').coverage);
}

TEST(FontTest, SameFamilyAndSizeShareOneGlyphCache) {
  CFont a, b;
  ASSERT_TRUE(a.CreatePointFont(120, "隶书"));
  ASSERT_TRUE(b.CreatePointFont(120, "隶书"));
  EXPECT_EQ(a.Font(), b.Font());
  a.Font()->GlyphFor(U'标');
  // Counted after the glyph was fetched through a, so fetching it through b must add nothing.
  const std::size_t cached = b.Font()->CachedGlyphs();
  b.Font()->GlyphFor(U'标');
  EXPECT_EQ(b.Font()->CachedGlyphs(), cached);
}

TEST_F(TextFixture, CentredCaptionSitsInTheMiddleOfItsRectangle) {
  CRect r(0, 0, 200, 40);
  mem.dc.DrawText("标题", &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  const CRect ink = InkBox(mem.Pixels(), kBlack);
  ASSERT_FALSE(ink.IsRectEmpty());
  const int width = mem.dc.GetTextExtent("标题").cx;
  // The sum of both edges is twice the centre, so 200 means centred on x = 100, and the tolerance
  // is likewise in half pixels.
  EXPECT_NEAR(ink.left + ink.right, 200, width / 4 + 2);
  EXPECT_NEAR(ink.top + ink.bottom, 40, 6);
  EXPECT_GT(ink.Width(), 13);
}

TEST_F(TextFixture, AlignmentsPlaceTheTextAtTheirEdge) {
  CRect r(10, 0, 190, 40);
  mem.dc.DrawText("ABC", &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
  const CRect ink = InkBox(mem.Pixels(), kBlack);
  EXPECT_LE(ink.right, 190);
  EXPECT_GE(ink.right, 190 - 3);
  EXPECT_LE(ink.bottom, 40);
  EXPECT_GE(ink.top, 40 - mem.dc.GetTextExtent("ABC").cy);
}

TEST_F(TextFixture, TextIsClippedToItsRectangle) {
  CRect r(20, 10, 40, 20);
  mem.dc.DrawText("很长很长的一行字", &r, DT_SINGLELINE | DT_LEFT | DT_TOP);
  const CRect ink = InkBox(mem.Pixels(), kBlack);
  ASSERT_FALSE(ink.IsRectEmpty());
  CRect inside;
  inside.IntersectRect(ink, r);
  // Intersecting with r leaves the ink box unchanged only when no pixel lies outside r; the check
  // above keeps an empty drawing from passing.
  EXPECT_EQ(inside, ink);
}

TEST_F(TextFixture, EllipsisCutsTheTailSoTheRestFits) {
  const std::string text = "没加载成功没加载成功";
  const int full = mem.dc.GetTextExtent(text).cx;
  CRect measure(0, 0, full / 2, 40);
  mem.dc.DrawText(text, &measure, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
  EXPECT_LE(measure.Width(), full / 2);
  // A lower bound as well, so that cutting away far more of the text than the ellipsis needs would
  // fail.
  EXPECT_GT(measure.Width(), full / 2 - 13 - mem.dc.GetTextExtent("...").cx);

  CRect fits(0, 0, full + 1, 40);
  mem.dc.DrawText(text, &fits, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
  EXPECT_EQ(fits.Width(), full) << "no ellipsis when the text fits";

  // Two pixels cannot hold even the ellipsis; it is still kept whole, so the measured width
  // exceeds the rectangle.
  CRect tiny(0, 0, 2, 40);
  mem.dc.DrawText(text, &tiny, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
  EXPECT_EQ(tiny.Width(), mem.dc.GetTextExtent("...").cx) << "only the ellipsis is left";
}

TEST_F(TextFixture, OpaqueModeFillsBehindTheText) {
  mem.dc.SetBkMode(OPAQUE);
  mem.dc.SetBkColor(RGB(0, 0, 255));
  mem.dc.TextOut(5, 5, "a");
  EXPECT_EQ(mem.At(5, 5) & 0x00FFFFFFu, gdi::PixelFromColor(RGB(0, 0, 255)));
  // The fill starts exactly at the text origin: the column just left of x = 5 keeps the
  // background.
  EXPECT_EQ(mem.At(4, 5), kBlack);
}

TEST_F(TextFixture, PrefixMarkersAreHidden) {
  EXPECT_EQ(mem.dc.GetTextExtent("AB").cx, [&] {
    CRect r(0, 0, 200, 40);
    mem.dc.DrawText("&A&B", &r, DT_SINGLELINE | DT_CALCRECT);
    return r.Width();
  }());
}

TEST(Utf8Test, MalformedBytesBecomeReplacementCharacters) {
  // The literal is split because a hex escape takes as many hex digits as follow it; joined, the
  // "b" would become part of \xAD.
  EXPECT_EQ(sys::DecodeUtf8("a\xE4\xB8\xAD"
                            "b"),
            std::u32string(U"a中b"));
  EXPECT_EQ(sys::DecodeUtf8("\xFF"
                            "a"),
            std::u32string(U"\uFFFD"
                           U"a"));
  // A three-byte sequence cut after two bytes gives one replacement for each byte, not one for the
  // whole sequence.
  EXPECT_EQ(sys::DecodeUtf8("\xE4\xB8"), std::u32string(U"\uFFFD\uFFFD"));
}

}  // namespace
