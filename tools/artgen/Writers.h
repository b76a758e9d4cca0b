#pragma once
// File formats of the skin pictures: PNG with alpha, RGB PNG, palette PNG without transparency,
// and uncompressed BMP (24 bits, or 1 bit black/white for masks). Every writer goes through a
// temporary file in the target folder, so a failed run never leaves half a picture.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"

namespace artgen {

[[nodiscard]] bool WriteRgbaPng(const gdi::Surface& surface, const std::string& path);
[[nodiscard]] bool WriteRgbPng(const gdi::Surface& surface, const std::string& path);
// Colour type 3, 8 bits per index, no tRNS chunk. More than 256 colours are reduced to the
// 256 most frequent (after merging near colours), each pixel taking its nearest entry.
[[nodiscard]] bool WritePalettePng(const gdi::Surface& surface, const std::string& path);
// Bottom-up, rows padded to 4 bytes.
[[nodiscard]] bool WriteBmp24(const gdi::Surface& surface, const std::string& path);
// Two colours: black (index 0) and white (index 1); a pixel is white when its colour is
// pure white.
[[nodiscard]] bool WriteBmp1(const gdi::Surface& surface, const std::string& path);

[[nodiscard]] bool WriteText(const std::string& text, const std::string& path);

// What a picture file holds, read from its headers.
struct FileFormat {
  enum Kind { kPng, kBmp } kind = kPng;
  int width = 0;
  int height = 0;
  int pngColourType = -1;  // 2 RGB, 3 palette, 6 RGBA
  bool pngHasTrns = false;
  int bmpBitsPerPixel = 0;
};
std::optional<FileFormat> ReadFormat(const std::vector<std::uint8_t>& bytes);

}  // namespace artgen
