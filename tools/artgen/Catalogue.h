#pragma once
// Every picture of the configuration window's skin: resource id, size, file format and
// what it shows. The generator draws them, the checker compares the files with this list.
// Each picture but the mask is drawn a second time at scale 2 (twice the size each way), its
// rendition for screens the desktop scales by 2; the mask stays a mask of logical pixels.

#include <string>
#include <vector>

namespace artgen {

enum class Format {
  kRgbaPng,     // "PNG" resource with an alpha channel
  kPalettePng,  // "PNG" resource, palette colour without transparency
  kBmp24,       // "BITMAP" resource, 24 bits
  kRgbPng,      // "BITMAP" resource kept as an RGB PNG: the two big backgrounds, which would
                // otherwise take 2.5 MB of the program, resident once loaded
  kBmp1,        // "BITMAP" resource, black and white
  kIconPng,     // "ICON" resource, a PNG with alpha
};

struct Picture {
  unsigned id;
  int width;
  int height;
  Format format;
  const char* role;
};

inline constexpr int kRenditionScale = 2;

const std::vector<Picture>& Pictures();
const Picture* FindPicture(unsigned id);
bool HasRendition(const Picture& picture);
// The file format at a scale: a rendition of a 24-bit bitmap is kept as an RGB PNG, which the
// bitmap loader reads as well, at a quarter of the bytes.
Format FileFormatAt(const Picture& picture, int scale);
// Path below the resource folder: png/<id>.png, bmp/<id>.bmp (bmp/<id>.png for a bitmap kept
// as PNG) or icon/<id>.png; a rendition's below 2x/.
std::string RelativePath(const Picture& picture, int scale = 1);
// The resource type the program looks the picture up by.
const char* ResourceType(const Picture& picture);

// The text of Resources.cmake: quillon_add_skin_resources(target) embedding every picture.
std::string ResourcesCmake();

}  // namespace artgen
