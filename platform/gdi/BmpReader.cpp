/*
 * Decodes a BMP held in memory into a new Surface, or returns nothing when a check fails.
 * DecodeBmp reads the header, then the optional masks and palette, then confirms that the pixel
 * rows fit in the data, and only after that creates the surface and fills it row by row.
 * ByteReader's getters do not check bounds, so a Has call has to cover a range before it is read.
 * Channel converts the masked fields of 32-bit pixels to bytes.
 */
#include <array>
#include <bit>

#include "platform/gdi/ImageCodec.h"

namespace gdi {
namespace {

// File header: "BM", file size (4), reserved (4), offset of the pixel bits (4).
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionBitfields = 3;

class ByteReader {
public:
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
  bool Has(std::size_t offset, std::size_t length) const {
    // Comparing length with the remaining space avoids computing offset + length, which could wrap
    // for huge values. The first test keeps the subtraction from going below zero.
    return offset <= data_.size() && length <= data_.size() - offset;
  }
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(data_[at] | (data_[at + 1] << 8)); }
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(data_[at]) | (static_cast<std::uint32_t>(data_[at + 1]) << 8) |
           (static_cast<std::uint32_t>(data_[at + 2]) << 16) | (static_cast<std::uint32_t>(data_[at + 3]) << 24);
  }
  const std::uint8_t* At(std::size_t at) const { return data_.data() + at; }

private:
  std::span<const std::uint8_t> data_;
};

// Extracts one channel of a 32-bit pixel by its mask, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(std::uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    bits = std::popcount(m);
  }
  // With mask 0x7C00, shift is 10 and bits is 5, so a field of 31 gives 31 * 255 / 31 = 255 and 16
  // gives 131. Fields of 8 bits or more keep their top 8 bits instead, and an absent channel reads
  // as 0.
  std::uint8_t Get(std::uint32_t v) const {
    if (mask == 0) return 0;
    std::uint32_t c = (v & mask) >> shift;
    if (bits >= 8) return static_cast<std::uint8_t>(c >> (bits - 8));
    return static_cast<std::uint8_t>(c * 255 / ((1u << bits) - 1));
  }
};

}  // namespace

std::optional<DecodedImage> DecodeBmp(std::span<const std::uint8_t> data) {
  ByteReader in(data);
  // The extra 4 bytes cover the header size field, which is read just below.
  if (!in.Has(0, kFileHeaderSize + 4) || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  const std::uint32_t bitsOffset = in.U32(10);
  const std::uint32_t headerSize = in.U32(kFileHeaderSize);
  if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) return std::nullopt;
  if (!in.Has(kFileHeaderSize, headerSize)) return std::nullopt;
  const std::size_t h = kFileHeaderSize;

  std::int64_t width = 0;
  std::int64_t height = 0;
  int bitCount = 0;
  std::uint32_t compression = kCompressionNone;
  std::uint32_t colorsUsed = 0;
  std::size_t paletteEntrySize = 4;
  std::uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};  // R, G, B, A
  // The palette starts here. A 40-byte header puts it at 14 + 40 = 54, or at 66 when three masks
  // follow the header.
  std::size_t masksEnd = h + headerSize;
  if (headerSize == kCoreHeaderSize) {
    width = in.U16(h + 4);
    height = in.U16(h + 6);
    if (in.U16(h + 8) != 1) return std::nullopt;
    bitCount = in.U16(h + 10);
    paletteEntrySize = 3;
  } else {
    // The signed cast matters for height, whose negative values mark an image stored top row
    // first.
    width = static_cast<std::int32_t>(in.U32(h + 4));
    height = static_cast<std::int32_t>(in.U32(h + 8));
    if (in.U16(h + 12) != 1) return std::nullopt;
    bitCount = in.U16(h + 14);
    compression = in.U32(h + 16);
    colorsUsed = in.U32(h + 32);
    if (compression == kCompressionBitfields) {
      // The three colour masks follow a 40-byte header and sit inside the longer ones.
      constexpr std::uint32_t kMasksEnd = kInfoHeaderSize + 12;
      if (headerSize < kMasksEnd) {
        if (!in.Has(h, kMasksEnd)) return std::nullopt;
        masksEnd = h + kMasksEnd;
      }
      masks[0] = in.U32(h + 40);
      masks[1] = in.U32(h + 44);
      masks[2] = in.U32(h + 48);
      // Only headers of 56 bytes or more have room for an alpha mask. A zero mask makes Channel
      // return 0.
      masks[3] = headerSize >= 56 ? in.U32(h + 52) : 0;
    }
  }
  const bool topDown = height < 0;
  // Height is held in 64 bits, so even -2147483648 can be negated.
  if (topDown) height = -height;
  if (!Surface::SizeIsSane(width, height)) return std::nullopt;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return std::nullopt;
  if (compression != kCompressionNone && !(compression == kCompressionBitfields && bitCount == 32)) return std::nullopt;

  // Palette right after the header (and masks).
  std::array<Pixel, 256> palette{};
  int paletteSize = 0;
  if (bitCount <= 8) {
    const std::uint32_t maxColors = 1u << bitCount;
    // Zero means a full palette. The cap at maxColors keeps the loop inside the 256-entry array
    // whatever the file claims.
    const std::uint32_t count = colorsUsed == 0 ? maxColors : std::min(colorsUsed, maxColors);
    if (!in.Has(masksEnd, count * paletteEntrySize)) return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = in.At(masksEnd + i * paletteEntrySize);
      palette[i] = MakePixel(e[0], e[1], e[2], 0);
    }
    paletteSize = static_cast<int>(count);
  }

  // The pixel rows must all be in the file before anything is allocated.
  const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bitCount + 31) / 32) * 4;
  if (!in.Has(bitsOffset, stride * static_cast<std::uint64_t>(height))) return std::nullopt;

  bool mono = false;
  if (bitCount == 1) {
    auto isBlackOrWhite = [](Pixel p) { return (p & 0x00FFFFFFu) == 0 || (p & 0x00FFFFFFu) == 0x00FFFFFFu; };
    // A 1-bit image gets a monochrome surface only if both palette entries are pure black or
    // white; other colours need the 24-bit one.
    mono = paletteSize == 2 && isBlackOrWhite(palette[0]) && isBlackOrWhite(palette[1]);
  }
  const bool alpha = bitCount == 32;
  DecodedImage result;
  result.surface = Surface::Create(static_cast<int>(width), static_cast<int>(height), mono ? 1 : (alpha ? 32 : 24));
  result.hasAlpha = alpha;
  const Channel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);

  for (std::int64_t row = 0; row < height; ++row) {
    const std::uint8_t* src = in.At(bitsOffset + static_cast<std::size_t>(row * stride));
    // Bottom-up files store the last line first, so with height 3 file row 0 lands on surface row
    // 2.
    const int y = static_cast<int>(topDown ? row : height - 1 - row);
    Pixel* out = result.surface->Row(y);
    for (std::int64_t x = 0; x < width; ++x) {
      switch (bitCount) {
        case 1:
        case 4:
        case 8: {
          const std::int64_t bit = x * bitCount;
          // The leftmost pixel sits in the highest bits. At 4 bits per pixel, x = 3 gives bit 12,
          // hence byte 1 with shift 0, the low half.
          const int index = (src[bit / 8] >> (8 - bitCount - bit % 8)) & ((1 << bitCount) - 1);
          // An index beyond the palette shows black.
          out[x] = index < paletteSize ? palette[index] : 0u;
          break;
        }
        case 24: out[x] = MakePixel(src[x * 3], src[x * 3 + 1], src[x * 3 + 2], 0); break;
        default: {
          // U32 takes an offset from the start of the data, so the row pointer is turned back into
          // one.
          const std::uint32_t v = in.U32(static_cast<std::size_t>(src - in.At(0)) + static_cast<std::size_t>(x) * 4);
          out[x] = MakePixel(b.Get(v), g.Get(v), r.Get(v), a.Get(v));
          break;
        }
      }
    }
  }
  return result;
}

}  // namespace gdi
