/*
 * Keeps a picture as separately compressed bands of pixel rows and unpacks only the bands a
 * repaint touches. Rows enter top first through AddRow, which packs each full band; the two
 * builders pack the shorter last one and refuse the picture if any band failed. Drawing clips the
 * request, unpacks one band at a time into a reused surface and copies the visible rows. Width and
 * height are stored in raw pixels, while drawing works in logical ones.
 */
#include "platform/gdi/PackedBitmap.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/ProgramScale.h"
#include "platform/gdi/Resources.h"
#include "platform/gdi/ScaledPicture.h"

namespace gdi {

namespace {

// Packing happens once, unpacking on every repaint: the default level packs the window's skin
// to 3 % of its size (level 1: 4.4 %), and less to read makes the unpacking a little faster.
// A picture at a larger scale has that many times the pixels to pack before the window's first
// frame: at scale 2 the default level costs the window's start 70 ms, level 1 about 130 KiB.
constexpr int kPackLevel = Z_DEFAULT_COMPRESSION;
constexpr int kScaledPackLevel = Z_BEST_SPEED;

// The buffer starts at zlib's worst-case size and is cut to what was written. An empty result
// means failure, since a zlib stream is never empty; the builders test for that.
std::vector<std::uint8_t> Pack(const std::vector<std::uint32_t>& rows, int level) {
  const auto* bytes = reinterpret_cast<const Bytef*>(rows.data());
  const uLong size = static_cast<uLong>(rows.size() * sizeof(std::uint32_t));
  std::vector<std::uint8_t> packed(compressBound(size));
  uLongf packedSize = static_cast<uLongf>(packed.size());
  if (compress2(packed.data(), &packedSize, bytes, size, level) != Z_OK) return {};
  packed.resize(packedSize);
  packed.shrink_to_fit();
  return packed;
}

}  // namespace

// Reads width_ pixels from row, so width_ and scale_ must be set before the first call. Rows are
// stored without padding, the layout Draw unpacks into.
void PackedBitmap::AddRow(const std::uint32_t* row) {
  pending_.insert(pending_.end(), row, row + width_);
  if (pending_.size() == static_cast<std::size_t>(width_) * kBandRows) {
    bands_.push_back(Pack(pending_, Level()));
    pending_.clear();
  }
}

// Affects packing only; unpacking needs no level.
int PackedBitmap::Level() const { return scale_ > 1 ? kScaledPackLevel : kPackLevel; }

std::optional<PackedBitmap> PackedBitmap::FromImage(std::span<const std::uint8_t> bytes) {
  return FromImageAt(bytes, 1);
}

std::optional<PackedBitmap> PackedBitmap::FromImageAt(std::span<const std::uint8_t> bytes, int scale) {
  PackedBitmap picture;
  picture.scale_ = scale;
  const bool png = DecodePngRows(
      bytes,
      [&](const PngHeader& h) {
        picture.width_ = h.width;
        picture.height_ = h.height;
        picture.depth_ = h.hasAlpha ? 32 : 24;
        picture.pending_.reserve(static_cast<std::size_t>(h.width) * kBandRows);
        return true;
      },
      [&](int, const Pixel* row) { picture.AddRow(row); });
  // Whatever the row decoder refused is decoded whole instead. FromSurface builds a new picture,
  // so rows gathered above are dropped.
  if (!png) {
    auto decoded = DecodeImage(bytes);
    if (!decoded || !decoded->surface->SetScale(scale)) return std::nullopt;
    return FromSurface(*decoded->surface);
  }
  // Raw sizes must divide into whole logical pixels: at scale 2 a width of 101 is refused.
  if (picture.width_ % scale != 0 || picture.height_ % scale != 0) return std::nullopt;
  if (!picture.pending_.empty()) picture.bands_.push_back(Pack(picture.pending_, picture.Level()));
  picture.pending_ = {};
  for (const auto& band : picture.bands_) {
    if (band.empty()) return std::nullopt;  // out of memory while packing
  }
  if (picture.width_ <= 0) return std::nullopt;
  return picture;
}

std::optional<PackedBitmap> PackedBitmap::FromSurface(const Surface& s) {
  PackedBitmap picture;
  picture.width_ = s.Width();
  picture.height_ = s.Height();
  picture.depth_ = s.Depth();
  picture.scale_ = s.Scale();
  for (int y = 0; y < s.Height(); ++y) picture.AddRow(s.Row(y));
  if (!picture.pending_.empty()) picture.bands_.push_back(Pack(picture.pending_, picture.Level()));
  picture.pending_ = {};
  for (const auto& band : picture.bands_) {
    if (band.empty()) return std::nullopt;
  }
  // An empty surface yields no bands and so passes the loop above; this refuses it.
  if (picture.width_ <= 0) return std::nullopt;
  return picture;
}

std::optional<PackedBitmap> PackedBitmap::LoadBitmap(unsigned id) {
  auto bytes = ResourceTable::Program().Find("BITMAP", id);
  if (!bytes) return std::nullopt;
  const int scale = ProgramScale::Get();
  if (scale == 1) return FromImage(*bytes);
  // A rendition that is found but cannot be unpacked falls through to the scaled decoding below.
  if (auto finer = ResourceTable::Program().RenditionOf(*bytes, scale)) {
    if (auto picture = FromImageAt(*finer, scale)) return picture;
  }
  auto decoded = DecodeAtProgramScale(*bytes);
  if (!decoded) return std::nullopt;
  return FromSurface(*decoded->surface);
}

std::size_t PackedBitmap::PackedBytes() const {
  std::size_t total = 0;
  for (const auto& band : bands_) total += band.size();
  return total;
}

void PackedBitmap::Draw(CDC& dc, int x, int y, const CRect& part) const {
  const CSize size = Size();
  CRect wanted;
  if (!IsCreated() || !wanted.IntersectRect(part, CRect(CPoint(), size))) return;
  // Only what the context may draw on: its clip box, back in picture coordinates.
  CRect clip;
  dc.GetClipBox(&clip);
  // With part.left 40 drawn at x 100, a clip from 110 to 130 becomes columns 50 to 70 of the
  // picture.
  clip.OffsetRect(part.left - x, part.top - y);
  if (!wanted.IntersectRect(wanted, clip)) return;

  // Bands and the rows below are logical; a band holds kBandRows rows of pixels.
  const int bandRows = kBandRows / scale_;
  // One band-sized surface serves the whole loop, each band overwriting the last. The scale must
  // divide kBandRows exactly, or the logical band positions would drift from the packed ones.
  auto band = Surface::CreateScaled(size.cx, bandRows, scale_, depth_);
  CBitmap bitmap;
  bitmap.Attach(band);
  CDC source;
  source.CreateCompatibleDC(&dc);
  CBitmap* old = source.SelectObject(&bitmap);
  const std::size_t bandBytes = static_cast<std::size_t>(width_) * kBandRows * sizeof(Pixel);
  for (int b = wanted.top / bandRows; b * bandRows < wanted.bottom; ++b) {
    uLongf packed = static_cast<uLongf>(bandBytes);
    // Unpacks straight into the surface's pixels, at most bandBytes. A short last band leaves
    // older rows beneath it, which are not copied because wanted ends at the picture's height. On
    // failure the bands already copied stay drawn.
    if (uncompress(band->Bits(), &packed, bands_[static_cast<std::size_t>(b)].data(),
                   static_cast<uLong>(bands_[static_cast<std::size_t>(b)].size())) != Z_OK) {
      break;
    }
    // With 8 logical rows a band and wanted.top 20, the first band is 2, rows 16 to 24, and
    // copying starts at its row 4.
    const int top = std::max(wanted.top, b * bandRows);
    const int bottom = std::min(wanted.bottom, (b + 1) * bandRows);
    dc.BitBlt(x + wanted.left - part.left, y + top - part.top, wanted.Width(), bottom - top, &source, wanted.left,
              top - b * bandRows, SRCCOPY);
  }
  source.SelectObject(old);
}

}  // namespace gdi
