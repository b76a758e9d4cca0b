/*
 * Writes surfaces as PNG or BMP files, writes text, and reads back the basic facts of an image
 * file. Each writer builds the complete file in memory and hands it to WriteFileAtomically, with
 * success or failure returned as a bool. The BMP writers share BmpHeaders and append their own
 * palette and rows. The palette PNG takes its colours from ChoosePalette and drives libpng
 * directly, while the other PNGs go through gdi::EncodePng. ReadFormat works on bytes already in
 * memory and looks at headers and chunk names without decoding pixels.
 */
#include "tools/artgen/Writers.h"

#include <png.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/gdi/ImageCodec.h"

namespace artgen {

namespace {

// Writes beside the target and then renames over it, so path holds either its old content or the
// complete new one, and a failed write leaves the old file in place. Empty input counts as success
// and produces an empty file.
bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temporary = path + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write. Its result matters
  // because buffered bytes may reach the disk only then, and a full disk can show up at this
  // point.
  if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Appends the low bytes of value, lowest first: 3780 (0x0EC4) in 4 bytes becomes C4 0E 00 00.
// bytes must not exceed 4, as a shift by 32 would be undefined.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Each byte is widened to unsigned before the shift; as a plain int, a first byte of 0x80 or more
// would be shifted into the sign bit.
std::uint32_t GetBe32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t GetLe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// Returns the 54 header bytes only. The caller must append exactly paletteEntries four-byte
// entries and then height rows of rowBytes each, or the offset and sizes stored here will be
// wrong. The height is stored as a positive number, which in a BMP means that the bottom row comes
// first.
std::vector<std::uint8_t> BmpHeaders(int width, int height, int bitsPerPixel, int paletteEntries, int rowBytes) {
  const std::uint32_t offset = 14 + 40 + 4 * paletteEntries;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(rowBytes) * height;
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  PutLe(out, offset + imageSize, 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(width), 4);
  PutLe(out, static_cast<std::uint32_t>(height), 4);
  PutLe(out, 1, 2);
  PutLe(out, static_cast<std::uint32_t>(bitsPerPixel), 2);
  PutLe(out, 0, 4);  // no compression
  PutLe(out, imageSize, 4);
  PutLe(out, 3780, 4);  // 96 DPI in pixels per metre
  PutLe(out, 3780, 4);
  PutLe(out, static_cast<std::uint32_t>(paletteEntries), 4);
  PutLe(out, 0, 4);
  return out;
}

using Rgb = std::array<std::uint8_t, 3>;

Rgb RgbOf(gdi::Pixel p) { return {gdi::PixelR(p), gdi::PixelG(p), gdi::PixelB(p)}; }

// A weighted squared distance, good only for comparing. The largest value is 9 * 255 * 255 =
// 585225, well within an int.
int Distance(const Rgb& a, const Rgb& b) {
  const int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The palette of a picture: its own colours when there are at most 256, else the averages
// of the 256 busiest 5-bit-per-channel buckets.
std::vector<Rgb> ChoosePalette(const gdi::Surface& surface) {
  // Alpha is dropped by RgbOf, so pixels that differ only in alpha count as one colour.
  std::map<Rgb, int> exact;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) ++exact[RgbOf(surface.At(x, y))];
  }
  std::vector<Rgb> palette;
  if (exact.size() <= 256) {
    for (const auto& [colour, count] : exact) palette.push_back(colour);
    return palette;
  }
  struct Bucket {
    long count = 0;
    long r = 0, g = 0, b = 0;
  };
  std::map<int, Bucket> buckets;
  for (const auto& [c, count] : exact) {
    // The top five bits of each channel form a 15-bit key: (200, 100, 50) becomes 25, 12 and 6,
    // which gives 25990. The sums are weighted by pixel count, so the average leans towards the
    // common shades.
    Bucket& bucket = buckets[((c[0] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[2] >> 3)];
    bucket.count += count;
    bucket.r += static_cast<long>(c[0]) * count;
    bucket.g += static_cast<long>(c[1]) * count;
    bucket.b += static_cast<long>(c[2]) * count;
  }
  std::vector<Bucket> sorted;
  for (const auto& [key, bucket] : buckets) sorted.push_back(bucket);
  // A stable sort keeps buckets of equal count in key order, so the same picture always gives the
  // same palette.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Bucket& a, const Bucket& b) { return a.count > b.count; });
  // More than 256 exact colours can still fall into fewer than 256 buckets, so the size is capped
  // and never padded. A padded bucket would have a count of zero and break the division below.
  sorted.resize(std::min<std::size_t>(sorted.size(), 256));
  for (const Bucket& b : sorted) {
    palette.push_back({static_cast<std::uint8_t>(b.r / b.count), static_cast<std::uint8_t>(b.g / b.count),
                       static_cast<std::uint8_t>(b.b / b.count)});
  }
  return palette;
}

// libpng calls this with each piece of output; the io pointer is the vector given to
// png_set_write_fn.
void PngToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

}  // namespace

bool WriteText(const std::string& text, const std::string& path) {
  return WriteFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// If encoding yields nothing, no file is touched. WriteRgbPng differs only in the flag.
bool WriteRgbaPng(const gdi::Surface& surface, const std::string& path) {
  auto bytes = gdi::EncodePng(surface, true);
  return bytes && WriteFileAtomically(path, *bytes);
}

bool WriteRgbPng(const gdi::Surface& surface, const std::string& path) {
  auto bytes = gdi::EncodePng(surface, false);
  return bytes && WriteFileAtomically(path, *bytes);
}

bool WritePalettePng(const gdi::Surface& surface, const std::string& path) {
  const std::vector<Rgb> palette = ChoosePalette(surface);
  const int width = surface.Width(), height = surface.Height();
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(width) * height);
  // Remembers the answer for each colour, so the palette is searched once per distinct colour and
  // not once per pixel. ChoosePalette returns at most 256 entries, which is why an index fits in a
  // byte.
  std::map<Rgb, std::uint8_t> nearest;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = RgbOf(surface.At(x, y));
      auto it = nearest.find(c);
      if (it == nearest.end()) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < palette.size(); ++i) {
          // The strict comparison keeps the lowest index on a tie.
          if (Distance(palette[i], c) < Distance(palette[best], c)) best = i;
        }
        it = nearest.emplace(c, static_cast<std::uint8_t>(best)).first;
      }
      indexes[static_cast<std::size_t>(y) * width + x] = it->second;
    }
  }

  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng's default error handler jumps to this point instead of returning a code, so it has to
  // be set before the calls below.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &out, PngToVector, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> entries;
  for (const Rgb& c : palette) entries.push_back({c[0], c[1], c[2]});
  png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, &indexes[static_cast<std::size_t>(y) * width]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return WriteFileAtomically(path, out);
}

bool WriteBmp24(const gdi::Surface& surface, const std::string& path) {
  const int width = surface.Width(), height = surface.Height();
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16. The
  // resize at the end of each row adds the zero padding.
  const int rowBytes = (width * 3 + 3) & ~3;
  std::vector<std::uint8_t> out = BmpHeaders(width, height, 24, 0, rowBytes);
  for (int y = height - 1; y >= 0; --y) {
    const std::size_t start = out.size();
    for (int x = 0; x < width; ++x) {
      const gdi::Pixel p = surface.At(x, y);
      out.push_back(gdi::PixelB(p));
      out.push_back(gdi::PixelG(p));
      out.push_back(gdi::PixelR(p));
    }
    out.resize(start + rowBytes, 0);
  }
  return WriteFileAtomically(path, out);
}

bool WriteBmp1(const gdi::Surface& surface, const std::string& path) {
  const int width = surface.Width(), height = surface.Height();
  const int rowBytes = ((width + 31) / 32) * 4;
  std::vector<std::uint8_t> out = BmpHeaders(width, height, 1, 2, rowBytes);
  PutLe(out, 0x00000000, 4);  // index 0: black
  PutLe(out, 0x00FFFFFF, 4);  // index 1: white
  for (int y = height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (int x = 0; x < width; ++x) {
      // Only pure white sets a bit; any other colour, even a near white, comes out black. The mask
      // ignores the top byte. The leftmost pixel is the highest bit, so x = 10 sets 0x20 in
      // row[1].
      if ((surface.At(x, y) & 0x00FFFFFF) == 0x00FFFFFF) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return WriteFileAtomically(path, out);
}

// Returns nullopt when the data is neither format or is too short for its headers. The limits are
// 8 + 25 = 33 bytes for the PNG signature plus the IHDR chunk, and 14 + 40 = 54 for the two BMP
// headers.
std::optional<FileFormat> ReadFormat(const std::vector<std::uint8_t>& bytes) {
  static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  FileFormat f;
  if (bytes.size() >= 33 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) {
    f.kind = FileFormat::kPng;
    f.width = static_cast<int>(GetBe32(&bytes[16]));
    f.height = static_cast<int>(GetBe32(&bytes[20]));
    f.pngColourType = bytes[25];
    // Walk the chunks for a transparency chunk.
    std::size_t at = 8;
    while (at + 8 <= bytes.size()) {
      const std::uint32_t length = GetBe32(&bytes[at]);
      if (std::memcmp(&bytes[at + 4], "tRNS", 4) == 0) f.pngHasTrns = true;
      // Besides its data, a chunk has 8 bytes in front and a 4-byte checksum behind. Comparing by
      // subtraction avoids overflow with a huge length, and the loop condition keeps the
      // subtraction from wrapping. A chunk cut short ends the walk, but the format found so far is
      // still returned.
      if (length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4) break;
      at += 12 + static_cast<std::size_t>(length);
    }
    return f;
  }
  if (bytes.size() >= 54 && bytes[0] == 'B' && bytes[1] == 'M') {
    f.kind = FileFormat::kBmp;
    f.width = static_cast<int>(GetLe32(&bytes[18]));
    f.height = static_cast<int>(GetLe32(&bytes[22]));
    f.bmpBitsPerPixel = bytes[28] | (bytes[29] << 8);
    return f;
  }
  return std::nullopt;
}

}  // namespace artgen
