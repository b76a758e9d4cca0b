/*
 * Reads and writes PNG through libpng, and routes picture bytes to the right decoder.
 * DecodePngRows does the reading and hands rows to callbacks; DecodePng uses it to fill a surface.
 * EncodePng builds the file in memory and SavePng writes it out. Errors inside libpng leave by
 * longjmp to the setjmp of the running function, which frees the libpng structures and reports
 * failure.
 */
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/gdi/ImageCodec.h"
#include "platform/sys/AtomicFile.h"

namespace gdi {
namespace {

// Deflate expands at most about 1032:1; a PNG whose pixels need more than that from its
// bytes cannot be complete, so it is refused before anything is allocated.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// The read position in the caller's bytes, which are not copied and must outlive the decoding. The
// offset never passes the end of the data, so the subtraction in ReadCallback cannot wrap.
struct Reader {
  std::span<const std::uint8_t> data;
  std::size_t offset = 0;
};

void ReadCallback(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  // png_error does not return, so a short file never reaches the copy.
  if (length > reader->data.size() - reader->offset) png_error(png, "truncated");
  std::memcpy(out, reader->data.data() + reader->offset, length);
  reader->offset += length;
}

// libpng requires that an error handler does not return. The jump lands in the setjmp of
// DecodePngRows or EncodePng, whichever is running.
void ErrorCallback(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
void WarningCallback(png_structp, png_const_charp) {}

}  // namespace

bool DecodePngRows(std::span<const std::uint8_t> data, const std::function<bool(const PngHeader&)>& begin,
                   const std::function<void(int y, const Pixel* row)>& row) {
  // This only peeks at the signature. The reader starts at offset 0, because libpng reads those
  // eight bytes again itself.
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  Reader reader{data, 0};
  // Everything that must survive a longjmp lives outside this frame's automatic variables.
  auto rows = std::make_unique<std::vector<Pixel>>();
  auto pointers = std::make_unique<std::vector<png_bytep>>();
  // Reached a second time when libpng reports an error in any call below, up to and including
  // png_read_end.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadCallback);
  // These limits must be set before png_read_info, which then rejects a header with larger sides
  // and chunks that would need more than 8 MB.
  png_set_user_limits(png, Surface::kMaxSide, Surface::kMaxSide);
  png_set_chunk_malloc_max(png, 8u * 1024 * 1024);
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTrns;
  // Pixels are counted at 4 bytes, or 8 for 16-bit channels, in 64 bits so that the product does
  // not overflow. A 1000 x 1000 picture with 8-bit channels counts as 4,000,000 bytes: a file of
  // 3872 bytes just passes the ratio test, one of 3871 is refused.
  if (!Surface::SizeIsSane(width, height) ||
      static_cast<std::uint64_t>(width) * height * (bitDepth > 8 ? 8 : 4) > data.size() * kMaxInflateRatio + 4096) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }

  // The transformations from here on turn the different colour types into one layout of four bytes
  // per pixel: B, G, R, then alpha or zero. They must be requested before png_read_update_info,
  // which works out the resulting row size.
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if ((colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)) {
    if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (hasTrns) png_set_tRNS_to_alpha(png);
  // Pixels without alpha get a zero fourth byte, as every 24-bit picture here.
  if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_bgr(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row buffers below are sized at one Pixel per column, so any other row size would overrun
  // them. `begin` is asked only once the layout is known to fit.
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4 ||
      !begin({static_cast<int>(width), static_cast<int>(height), alpha})) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (passes == 1) {
    // Row by row: only one row of pixels is held here at a time.
    rows->resize(width);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, reinterpret_cast<png_bytep>(rows->data()), nullptr);
      row(static_cast<int>(y), rows->data());
    }
  } else {
    // An interlaced picture fills its rows in several passes: it needs all of them at once.
    rows->resize(static_cast<std::size_t>(width) * height);
    pointers->resize(height);
    for (png_uint_32 y = 0; y < height; ++y) (*pointers)[y] = reinterpret_cast<png_bytep>(rows->data() + y * width);
    png_read_image(png, pointers->data());
    for (png_uint_32 y = 0; y < height; ++y) row(static_cast<int>(y), rows->data() + y * width);
  }
  // Reads the chunks after the pixels. An error here still returns false although all the rows
  // were delivered, so a caller must discard its rows on false.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

std::optional<DecodedImage> DecodePng(std::span<const std::uint8_t> data) {
  DecodedImage result;
  const bool ok = DecodePngRows(
      data,
      [&](const PngHeader& h) {
        result.surface = Surface::Create(h.width, h.height, h.hasAlpha ? 32 : 24);
        result.hasAlpha = h.hasAlpha;
        // An empty surface refuses the picture before any row is written to it.
        return !result.surface->Empty();
      },
      [&](int y, const Pixel* row) {
        std::memcpy(result.surface->Row(y), row, static_cast<std::size_t>(result.surface->Width()) * 4);
      });
  if (!ok) return std::nullopt;
  return result;
}

namespace {

void WriteCallback(png_structp png, png_bytep in, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), in, in + length);
}
// Output goes to memory, so there is nothing to flush. It is passed all the same because libpng
// replaces a null flush function with one that expects a FILE.
void FlushCallback(png_structp) {}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodePng(const Surface& surface, bool withAlpha) {
  if (surface.Empty()) return std::nullopt;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return std::nullopt;
  }
  // Both buffers are created before setjmp, so they are still owned and freed when an error jumps
  // back.
  auto out = std::make_unique<std::vector<std::uint8_t>>();
  auto row = std::make_unique<std::vector<std::uint8_t>>(static_cast<std::size_t>(surface.Width()) * 4);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::nullopt;
  }
  png_set_write_fn(png, out.get(), WriteCallback, FlushCallback);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.Width()), static_cast<png_uint_32>(surface.Height()), 8,
               withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  // Surface rows have four bytes per pixel even without alpha; when writing, the filler setting
  // makes libpng skip the fourth. It follows the header, which tells libpng the colour type.
  if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < surface.Height(); ++y) {
    std::memcpy(row->data(), surface.Row(y), row->size());
    png_write_row(png, row->data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::move(*out);
}

bool SavePng(const Surface& surface, const std::string& path, bool withAlpha) {
  const auto bytes = EncodePng(surface, withAlpha);
  // The file is touched only after the whole picture has been encoded, so an encoding failure
  // leaves an existing file alone.
  return bytes && sys::WriteFileAtomically(path, {reinterpret_cast<const char*>(bytes->data()), bytes->size()});
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path) {
  const sys::FileContent content = sys::ReadFileLimited(path, kMaxPictureFileBytes);
  if (content.status != sys::FileStatus::kRead) return std::nullopt;
  return std::vector<std::uint8_t>(content.data.begin(), content.data.end());
}

std::optional<DecodedImage> DecodeImage(std::span<const std::uint8_t> data) {
  // The size test comes first so that short data is not indexed. Whatever does not start with "BM"
  // goes to the PNG decoder, whose signature check rejects other formats.
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') return DecodeBmp(data);
  return DecodePng(data);
}

}  // namespace gdi
