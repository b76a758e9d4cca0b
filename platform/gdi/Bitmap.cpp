/*
 * Implements CBitmap on a shared surface_ whose real size is the logical size times its scale.
 * CreateBitmap and LoadBitmap make a surface, Attach takes one over, and the getters report
 * logical sizes, so callers see no scaling. Without a surface the getters give zero or nothing. A
 * failed create, attach or load keeps the surface held before.
 */
#include "platform/gdi/Bitmap.h"

#include <cstring>

#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/ProgramScale.h"
#include "platform/gdi/Resources.h"
#include "platform/gdi/ScaledPicture.h"

namespace {

// Rows are padded to whole 16-bit words: 10 pixels of 1 bit take 2 bytes, 3 pixels of 24 bits take
// 10, one of them padding.
int PackedRowBytes(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 15) / 16) * 2; }

}  // namespace

bool CBitmap::CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits) {
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32)) return false;
  if (!gdi::Surface::SizeIsSane(width, height)) return false;
  // One-bit bitmaps stay unscaled, one surface pixel for each bit.
  const int scale = bitsPerPixel == 1 ? 1 : gdi::ProgramScale::Get();
  auto surface = gdi::Surface::CreateScaled(width, height, scale, static_cast<int>(bitsPerPixel));
  if (surface->Empty()) return false;
  if (bits) {
    const auto* in = static_cast<const std::uint8_t*>(bits);
    const int rowBytes = PackedRowBytes(width, static_cast<int>(bitsPerPixel));
    for (int y = 0; y < surface->Height(); ++y) {
      // At scale 2, surface rows 0 and 1 both read input row 0, and columns do the same, so an
      // input pixel fills a 2 by 2 block.
      const std::uint8_t* row = in + static_cast<std::size_t>(y / scale) * rowBytes;
      gdi::Pixel* out = surface->Row(y);
      for (int dx = 0; dx < surface->Width(); ++dx) {
        const int x = dx / scale;
        switch (bitsPerPixel) {
          // The highest bit is the leftmost pixel: x = 10 tests 0x20 in byte 1.
          case 1: out[dx] = (row[x / 8] & (0x80 >> (x % 8))) ? 0x00FFFFFFu : 0u; break;
          case 24: out[dx] = gdi::MakePixel(row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 0); break;
          // All four bytes are kept as they are, and copying them asks for no alignment of the
          // input.
          default: std::memcpy(&out[dx], row + x * 4, 4); break;
        }
      }
    }
  }
  surface_ = std::move(surface);
  return true;
}

// Shares the surface and copies no pixels: drawing through another holder's pointer shows in this
// bitmap too.
bool CBitmap::Attach(std::shared_ptr<gdi::Surface> surface) {
  if (!surface || surface->Empty()) return false;
  surface_ = std::move(surface);
  return true;
}

int CBitmap::GetBitmap(BITMAP* info) const {
  if (!surface_ || !info) return 0;
  *info = BITMAP{};
  info->bmWidth = surface_->LogicalWidth();
  info->bmHeight = surface_->LogicalHeight();
  info->bmBitsPixel = static_cast<std::uint16_t>(surface_->Depth());
  // The row size an unscaled bitmap would have, not that of the surface's own rows.
  info->bmWidthBytes = PackedRowBytes(surface_->LogicalWidth(), surface_->Depth());
  return static_cast<int>(sizeof(BITMAP));
}

CSize CBitmap::GetSize() const {
  return surface_ ? CSize(surface_->LogicalWidth(), surface_->LogicalHeight()) : CSize();
}

// Gives 4 bytes per logical pixel, with no padding between rows. From a scaled surface it takes
// the top left pixel of each block, which gives back what CreateBitmap spread out; finer detail
// drawn since is dropped.
std::optional<std::vector<std::uint8_t>> CBitmap::GetDIBits32(bool bottomUp) const {
  if (!surface_) return std::nullopt;
  const int w = surface_->LogicalWidth();
  const int h = surface_->LogicalHeight();
  const int s = surface_->Scale();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    // With 3 rows bottom up, row 0 goes to place 2 and row 2 to place 0.
    const int dstRow = bottomUp ? h - 1 - y : y;
    std::uint8_t* dst = out.data() + static_cast<std::size_t>(dstRow) * w * 4;
    const gdi::Pixel* src = surface_->Row(y * s);
    if (s == 1) {
      std::memcpy(dst, src, static_cast<std::size_t>(w) * 4);
    } else {
      for (int x = 0; x < w; ++x) std::memcpy(dst + x * 4, &src[x * s], 4);
    }
  }
  if (surface_->Depth() != 32) {
    // Only a 32-bit picture has a meaningful fourth byte.
    for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 0;
  }
  return out;
}

// Lets go of this bitmap's share; the pixels live on while another holder has the surface. False
// when there was none.
bool CBitmap::DeleteObject() {
  const bool was = surface_ != nullptr;
  surface_.reset();
  return was;
}

bool CBitmap::LoadBitmap(unsigned id) {
  auto bytes = gdi::ResourceTable::Program().Find("BITMAP", id);
  if (!bytes) return false;
  // Large bitmaps are carried as PNG, so they take less of the program; either decodes.
  auto decoded = gdi::DecodeAtProgramScale(*bytes);
  // Setting the depth to 24 below also makes GetDIBits32 return zero for the fourth byte.
  if (!decoded) return false;
  // A colour bitmap loaded for drawing is a plain colour bitmap, whatever its file depth.
  if (decoded->surface->Depth() == 32) decoded->surface->SetDepth(24);
  return Attach(std::move(decoded->surface));
}
