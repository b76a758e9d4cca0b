#pragma once
// Decoders for the picture formats the programs carry (PNG, BMP) and the PNG encoder for
// screenshots. Every decoder checks what the file claims against its own size before it
// allocates: a file cannot ask for more pixels than its data can hold (for PNG, more than
// the most that deflate can expand its bytes to), nor for more than Surface allows.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"

namespace gdi {

struct DecodedImage {
  std::shared_ptr<Surface> surface;
  // The pixels carry alpha (surface depth 32); otherwise the depth is 24, or 1 for a
  // black-and-white BMP.
  bool hasAlpha = false;
};

// PNG of any colour type. An alpha channel or a transparency chunk gives a 32-bit surface
// with straight (not premultiplied) alpha; palette, RGB and grey give 24 bits.
std::optional<DecodedImage> DecodePng(std::span<const std::uint8_t> data);

// The same decoding a row at a time, top row first, each row as the surface would hold it:
// `begin` learns the size first and may refuse (false); only one row is held at a time
// (all of them for an interlaced picture). False when the bytes are not a PNG or `begin`
// refused.
struct PngHeader {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;
};
bool DecodePngRows(std::span<const std::uint8_t> data, const std::function<bool(const PngHeader&)>& begin,
                   const std::function<void(int y, const Pixel* row)>& row);

// BMP with a core (12-byte) or info (40 bytes and longer) header, 1, 4, 8, 24 or 32 bits
// per pixel, uncompressed (32 bits may also give its channel masks), bottom-up or top-down.
// 1-bit pictures whose two colours are black and white give a monochrome surface.
std::optional<DecodedImage> DecodeBmp(std::span<const std::uint8_t> data);

// Either format, told apart by the signature.
std::optional<DecodedImage> DecodeImage(std::span<const std::uint8_t> data);

// PNG bytes of a surface: RGBA when withAlpha, else RGB.
std::optional<std::vector<std::uint8_t>> EncodePng(const Surface& surface, bool withAlpha);
// Writes the PNG to `path` through a temporary file in the same folder.
[[nodiscard]] bool SavePng(const Surface& surface, const std::string& path, bool withAlpha);

// A picture file is never larger than this; a larger file is not read.
inline constexpr std::size_t kMaxPictureFileBytes = 64u << 20;
// The bytes of a regular file of at most kMaxPictureFileBytes; none for anything else.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path);

}  // namespace gdi
