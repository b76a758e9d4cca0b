#pragma once
// A large picture kept compressed in memory, in bands of rows, and unpacked a band at a time
// when a part of it is drawn. For a skin that is drawn from again and again but whose pixels,
// held whole, would take width × height × 4 bytes for the life of the program: the window's
// background is 3 MB unpacked and about a tenth of that packed, and a repaint of a button
// unpacks only the band or two under it. A picture packed at the program's scale
// (ScaledPicture.h) keeps that scale's pixels; its size and every position are logical.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/Geometry.h"
#include "platform/gdi/Surface.h"

class CDC;

namespace gdi {

class PackedBitmap {
public:
  // Rows of pixels per band: a band unpacks to width × kBandRows × 4 bytes (128 KB for the
  // window at scale 1). A whole number of logical rows at every scale.
  static constexpr int kBandRows = 32;

  PackedBitmap() = default;
  // A PNG is packed as it is decoded, row by row, so its pixels are never held whole; a BMP
  // is decoded first. None when the bytes are not a picture. Packs the picture as its decoder
  // gives it, at scale 1.
  static std::optional<PackedBitmap> FromImage(std::span<const std::uint8_t> bytes);
  // A "BITMAP" resource of the program, at the program's scale: its rendition at that scale
  // packed as it is decoded, or the picture enlarged (held whole while it is packed).
  static std::optional<PackedBitmap> LoadBitmap(unsigned id);

  bool IsCreated() const { return width_ > 0; }
  CSize Size() const { return {width_ / scale_, height_ / scale_}; }
  int Scale() const { return scale_; }
  // What the packed bands take.
  std::size_t PackedBytes() const;

  // Copies `part` (picture coordinates) to (x, y) of `dc` as BitBlt with SRCCOPY does. Only
  // the bands under the part that the context's clip box leaves are unpacked.
  void Draw(CDC& dc, int x, int y, const CRect& part) const;

private:
  void AddRow(const std::uint32_t* row);
  int Level() const;
  // A picture whose pixels are of `scale`; none when its size is not a whole number of
  // logical pixels.
  static std::optional<PackedBitmap> FromImageAt(std::span<const std::uint8_t> bytes, int scale);
  static std::optional<PackedBitmap> FromSurface(const Surface& pixels);

  int width_ = 0;  // pixels
  int height_ = 0;
  int scale_ = 1;
  int depth_ = 24;
  std::vector<std::vector<std::uint8_t>> bands_;  // deflated rows of B, G, R, x words
  std::vector<std::uint32_t> pending_;            // rows of the band being packed
};

}  // namespace gdi
