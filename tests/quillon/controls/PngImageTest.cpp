/*
 * Checks how PNG resources become images ready for alpha blending. LoadPngResource decodes with
 * straight alpha and keeps the source depth, while CreatePngImage and LoadSkinImage hand out
 * colours already scaled by alpha. Created pictures of one resource share a surface, so the
 * scaling must happen once for all of them. A missing id gives false, null or an empty image with
 * a message box, depending on the function called.
 */
#include <gtest/gtest.h>

#include "platform/gdi/Color.h"
#include "quillon/controls/PngImage.h"
#include "tests/quillon/controls/ControlsFixture.h"

namespace {

using controls::CreatePngImage;
using controls::LoadPngResource;
using controls::PremultiplyAlpha;

struct PremultiplyCase {
  gdi::Pixel before;  // B, G, R, A
  gdi::Pixel after;
};

// The divisor is 255 and the fraction is dropped: 200 * 128 / 255 = 100.4 gives 100, and 254 * 1 /
// 255 = 0.996 gives 0, where rounding to nearest would give 1.
TEST(PremultiplyAlpha, ScalesColourByAlphaRoundingDown) {
  const PremultiplyCase cases[] = {
      {gdi::MakePixel(200, 100, 50, 128), gdi::MakePixel(100, 50, 25, 128)},
      {gdi::MakePixel(200, 100, 50, 0), gdi::MakePixel(0, 0, 0, 0)},
      {gdi::MakePixel(200, 100, 50, 255), gdi::MakePixel(200, 100, 50, 255)},
      {gdi::MakePixel(255, 1, 254, 1), gdi::MakePixel(1, 0, 0, 1)},
  };
  for (const auto& c : cases) {
    CImage image;
    ASSERT_TRUE(image.Create(1, 1, 32, CImage::createAlphaChannel));
    image.Surface()->At(0, 0) = c.before;
    PremultiplyAlpha(image);
    EXPECT_EQ(image.Surface()->At(0, 0), c.after) << std::hex << c.before;
  }
}

TEST(PremultiplyAlpha, LeavesPicturesWithoutAlphaChannelAlone) {
  CImage image;
  ASSERT_TRUE(image.Create(1, 1, 24));
  // With an alpha channel this pixel would become (100, 50, 25), so a wrongly scaled image is easy
  // to tell.
  image.Surface()->At(0, 0) = gdi::MakePixel(200, 100, 50, 128);
  PremultiplyAlpha(image);
  EXPECT_EQ(image.Surface()->At(0, 0), gdi::MakePixel(200, 100, 50, 128));
}

TEST(LoadPngResource, KeepsTheSourceDepth) {
  CImage image;
  ASSERT_TRUE(LoadPngResource(image, 156));
  EXPECT_EQ(image.GetBPP(), 32);
  EXPECT_TRUE(image.HasAlpha());
  EXPECT_EQ(image.GetWidth(), 18);
  EXPECT_EQ(image.GetHeight(), 17);
  // Straight alpha as decoded: (R, G, B, A) = (50, 100, 200, 128).
  EXPECT_EQ(image.Surface()->At(5, 5), gdi::MakePixel(200, 100, 50, 128));

  // Loading into an image that already holds a picture replaces it, depth included.
  ASSERT_TRUE(LoadPngResource(image, 188));
  EXPECT_EQ(image.GetBPP(), 24);
  EXPECT_FALSE(image.HasAlpha());
}

TEST(LoadPngResource, MissingOrOtherTypeLeavesTheImageEmpty) {
  for (unsigned id : {0u, 151u, 999u}) {  // 151 exists, but as a bitmap
    CImage image;
    // The image is filled first, so a failed load has to empty it and not just leave it untouched.
    ASSERT_TRUE(LoadPngResource(image, 156));
    EXPECT_FALSE(LoadPngResource(image, id)) << id;
    EXPECT_TRUE(image.IsNull()) << id;
  }
}

TEST(CreatePngImage, GivesAPremultipliedCopyMarkedWithAlpha) {
  auto image = CreatePngImage(156, "PNG");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetBPP(), 32);
  EXPECT_TRUE(image->HasAlpha());
  EXPECT_EQ(image->Surface()->At(5, 5), gdi::MakePixel(100, 50, 25, 128));
  EXPECT_EQ(image->Surface()->At(0, 0), gdi::MakePixel(0, 0, 0, 0));
  // Full alpha leaves a colour as it was: 255 * 255 / 255 = 255.
  EXPECT_EQ(image->Surface()->At(0, 5), gdi::MakePixel(255, 255, 255, 255));

  auto flat = CreatePngImage(188, "PNG");
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->GetBPP(), 24);
  EXPECT_FALSE(flat->HasAlpha());
  EXPECT_EQ(gdi::ColorFromPixel(flat->Surface()->At(40, 3)), RGB(200, 150, 100));

  EXPECT_EQ(CreatePngImage(999, "PNG"), nullptr);
  EXPECT_EQ(CreatePngImage(151, "PNG"), nullptr);
}

// Buttons that show the same resource hold one set of pixels between them.
TEST(CreatePngImage, PicturesOfOneResourceShareTheirPixels) {
  auto first = CreatePngImage(156, "PNG");
  auto second = CreatePngImage(156, "PNG");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Surface(), second->Surface());
  EXPECT_TRUE(second->HasAlpha());
  // A raw pointer, so the test itself does not keep the surface alive.
  const gdi::Surface* shared = first->Surface().get();
  first.reset();
  // Dropping the first picture must not free the pixels. Scaling the shared surface a second time
  // would show here as (50, 25, 12).
  EXPECT_EQ(second->Surface()->At(5, 5), gdi::MakePixel(100, 50, 25, 128));
  auto third = CreatePngImage(156, "PNG");
  EXPECT_EQ(third->Surface().get(), shared);
  EXPECT_NE(CreatePngImage(188, "PNG")->Surface(), third->Surface());
}

using LoadSkinImageTest = controls_test::ControlsTest;

TEST_F(LoadSkinImageTest, ReportsAMissingPictureAndPremultipliesAFoundOne) {
  CImage image;
  controls::LoadSkinImage(image, &page_, 999);
  EXPECT_TRUE(image.IsNull());
  EXPECT_EQ(messageBoxes_, 1);
  EXPECT_EQ(lastMessageBoxText_, "没加载成功");

  // The same image recovers from the failed load, and the message count stays at 1 because success
  // is silent.
  controls::LoadSkinImage(image, &page_, 156);
  EXPECT_EQ(messageBoxes_, 1);
  EXPECT_EQ(image.Surface()->At(5, 5), gdi::MakePixel(100, 50, 25, 128));
}

}  // namespace
