// Draws the configuration window's skin and writes it into the resource folder.
//
//   artgen RESDIR               write every picture (png/, bmp/, icon/ below RESDIR) and its
//                               rendition at scale 2 (the same below RESDIR/2x)
//   artgen --check RESDIR       compare the files with the picture list (size, format)
//   artgen --sheet RESDIR OUT   a contact sheet of the files with two window previews
//   artgen --icons OUTDIR       the programs' desktop icons, OUTDIR/hicolor/NxN/apps/
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/ProgramScale.h"
#include "platform/sys/ToolFlags.h"
#include "quillon/res/SkinTexts.h"
#include "tools/artgen/Artwork.h"
#include "tools/artgen/Icons.h"
#include "tools/artgen/Sheet.h"
#include "tools/artgen/Writers.h"

namespace artgen {

Artwork::Artwork() : background_(PaintBackground().ToRgb()), bareBackground_(PaintBackground(false).ToRgb()) {}

gdi::Surface Artwork::Render(const Picture& picture) const {
  for (const res::SkinText& text : res::kSkinTexts) {
    if (text.bare == picture.id && text.picture == res::kBackgroundBitmapId) {
      return Canvas::FromSurface(bareBackground_, text.bareRect).ToRgb();
    }
  }
  switch (picture.id) {
    case 129: return background_;
    case 178: return PaintMask().ToRgb();
    case 183: return PaintDialog().ToRgb();
    case 136: return PaintMouse().ToRgba();
    default: break;
  }
  switch (picture.format) {
    case Format::kPalettePng: return PaintStatus(picture.id, background_).ToRgb();
    case Format::kBmp24: return PaintWidget(picture.id).ToRgb();
    default: return PaintWidget(picture.id).ToRgba();
  }
}

namespace {

// An existing path counts as success, so the generator can run again over an earlier result. mkdir
// makes one level only, so the parent of the path must exist already.
bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

// The pictures of one scale (their renditions at a larger one); how many could not be written.
int WritePictures(const std::string& root, int scale, int* written) {
  // The painters draw at the program's scale.
  const gdi::ProgramScale::Scope drawAt(scale);
  const Artwork art;
  int failures = 0;
  for (const Picture& picture : Pictures()) {
    if (scale != 1 && !HasRendition(picture)) continue;
    ++*written;
    const gdi::Surface pixels = art.Render(picture);
    const std::string path = root + "/" + RelativePath(picture, scale);
    bool ok = false;
    switch (FileFormatAt(picture, scale)) {
      case Format::kRgbaPng:
      case Format::kIconPng: ok = WriteRgbaPng(pixels, path); break;
      case Format::kPalettePng: ok = WritePalettePng(pixels, path); break;
      case Format::kBmp24: ok = WriteBmp24(pixels, path); break;
      case Format::kRgbPng: ok = WriteRgbPng(pixels, path); break;
      case Format::kBmp1: ok = WriteBmp1(pixels, path); break;
    }
    if (!ok) {
      std::fprintf(stderr, "artgen: writing %s failed\n", path.c_str());
      ++failures;
    }
  }
  return failures;
}

int Generate(const std::string& root) {
  for (const char* sub : {"", "/png", "/bmp", "/icon", "/2x", "/2x/png", "/2x/bmp", "/2x/icon"}) {
    if (!MakeFolder(root + sub)) {
      std::fprintf(stderr, "artgen: cannot create %s%s: %s\n", root.c_str(), sub, std::strerror(errno));
      return 1;
    }
  }
  int written = 0;
  int failures = WritePictures(root, 1, &written);
  failures += WritePictures(root, kRenditionScale, &written);
  const std::string cmake = ResourcesCmake();
  if (!WriteText(cmake, root + "/Resources.cmake")) {
    std::fprintf(stderr, "artgen: writing %s/Resources.cmake failed\n", root.c_str());
    ++failures;
  }
  std::printf("artgen: %d pictures written to %s\n", written - failures, root.c_str());
  return failures == 0 ? 0 : 1;
}

// True when each block of scale x scale pixels is all white or has no white at all.
bool WhiteByLogicalPixel(const gdi::Surface& s, int scale) {
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      const bool white = (s.At(x, y) & 0x00FFFFFF) == 0x00FFFFFF;
      const bool first = (s.At(x - x % scale, y - y % scale) & 0x00FFFFFF) == 0x00FFFFFF;
      if (white != first) return false;
    }
  }
  return true;
}

// What the program relies on: each picture exists, has its size, the format its loader
// expects (alpha or not), and the slider pieces keep white for their transparent parts; the
// same of each rendition at its scale. How many failed.
int CheckPictures(const std::string& root, int scale, int* checked) {
  int failures = 0;
  auto fail = [&](const Picture& p, const char* what) {
    std::fprintf(stderr, "artgen: %s: %s\n", RelativePath(p, scale).c_str(), what);
    ++failures;
  };
  for (const Picture& picture : Pictures()) {
    if (scale != 1 && !HasRendition(picture)) continue;
    ++*checked;
    const int width = picture.width * scale, height = picture.height * scale;
    const auto bytes = gdi::ReadFileBytes(root + "/" + RelativePath(picture, scale));
    if (!bytes) {
      fail(picture, "missing");
      continue;
    }
    const auto format = ReadFormat(*bytes);
    const auto decoded = gdi::DecodeImage(*bytes);
    if (!format || !decoded) {
      fail(picture, "not a picture the drawing layer decodes");
      continue;
    }
    if (format->width != width || format->height != height || decoded->surface->Width() != width ||
        decoded->surface->Height() != height) {
      fail(picture, "wrong size");
    }
    switch (FileFormatAt(picture, scale)) {
      case Format::kRgbaPng:
      case Format::kIconPng:
        if (format->kind != FileFormat::kPng || format->pngColourType != 6) fail(picture, "not an RGBA PNG");
        break;
      case Format::kPalettePng:
        if (format->kind != FileFormat::kPng || format->pngColourType != 3 || format->pngHasTrns || decoded->hasAlpha) {
          fail(picture, "not a palette PNG without transparency");
        }
        break;
      case Format::kBmp24:
        if (format->kind != FileFormat::kBmp || format->bmpBitsPerPixel != 24) fail(picture, "not a 24-bit BMP");
        break;
      case Format::kBmp1:
        if (format->kind != FileFormat::kBmp || format->bmpBitsPerPixel != 1) fail(picture, "not a 1-bit BMP");
        break;
      case Format::kRgbPng:
        if (format->kind != FileFormat::kPng || format->pngColourType != 2) fail(picture, "not an RGB PNG");
        break;
    }
    const gdi::Surface& s = *decoded->surface;
    // Positions in the picture's logical pixels.
    auto isWhite = [&](int x, int y) { return (s.At(x * scale, y * scale) & 0x00FFFFFF) == 0x00FFFFFF; };
    if ((picture.id == 151 || picture.id == 152 || picture.id == 216) &&
        !(isWhite(0, 0) && isWhite(picture.width - 1, 0))) {
      fail(picture, "top corners of a slider channel must be white (transparent)");
    }
    if (picture.id == 154 && (isWhite(6, 0) || isWhite(6, 9) || !isWhite(0, 9))) {
      fail(picture, "thumb is not a downward triangle on white");
    }
    if (picture.id == 178 && (!isWhite(0, 0) || isWhite(500, 375))) {
      fail(picture, "mask must be white outside and black inside");
    }
    if (scale > 1 && picture.format == Format::kBmp24 && !WhiteByLogicalPixel(s, scale)) {
      // The program masks a white-keyed piece at scale 1: masks stay logical.
      fail(picture, "white (transparent) must fill whole logical pixels");
    }
  }
  return failures;
}

int Check(const std::string& root) {
  int checked = 0;
  int failures = CheckPictures(root, 1, &checked);
  failures += CheckPictures(root, kRenditionScale, &checked);
  const auto cmake = gdi::ReadFileBytes(root + "/Resources.cmake");
  const std::string expected = ResourcesCmake();
  if (!cmake || std::string(cmake->begin(), cmake->end()) != expected) {
    std::fprintf(stderr, "artgen: Resources.cmake does not list the pictures as the generator does\n");
    ++failures;
  }
  if (failures == 0) std::printf("artgen: %d pictures match the list\n", checked);
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace artgen

int main(int argc, char** argv) {
  constexpr const char* kUsage =
      "usage: artgen RESDIR | artgen --check RESDIR | artgen --sheet RESDIR OUT.png | artgen --icons OUTDIR\n";
  constexpr std::string_view kOwnOptions[] = {"--check", "--sheet", "--icons"};
  if (auto status = sys::AnswerToolFlags({argv + 1, argv + argc}, "artgen", kUsage, kOwnOptions)) return *status;
  if (argc == 2 && argv[1][0] != '-') return artgen::Generate(argv[1]);
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return artgen::Check(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--sheet") == 0) return artgen::WriteSheet(argv[2], argv[3]) ? 0 : 1;
  if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) return artgen::WriteDesktopIcons(argv[2]) ? 0 : 1;
  std::fputs(kUsage, stderr);
  return sys::kExitUsage;
}
