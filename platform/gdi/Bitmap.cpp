/*
 * Unpacks caller rows or an embedded resource into a surface, and copies its pixels back out. In
 * memory a pixel takes one 32-bit value whatever the depth, so the packed 16-bit-aligned row
 * format exists only for input and for the row size reported. CreateBitmap, Attach and LoadBitmap
 * replace the held surface only once the new one is ready, so a failed call leaves the earlier
 * picture in place.
 */
#include "platform/gdi/Bitmap.h"

#include <cstring>

#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/Resources.h"

namespace {

// A row of 3 pixels at 24 bits has 72 bits: (72 + 15) / 16 = 5 words, so 10 bytes, the last one
// padding.
int PackedRowBytes(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 15) / 16) * 2; }

}  // namespace

bool CBitmap::CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits) {
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32)) return false;
  if (!gdi::Surface::SizeIsSane(width, height)) return false;
  auto surface = gdi::Surface::Create(width, height, static_cast<int>(bitsPerPixel));
  // Without bits the pixels stay as Surface::Create left them.
  if (bits) {
    const auto* in = static_cast<const std::uint8_t*>(bits);
    const int rowBytes = PackedRowBytes(width, static_cast<int>(bitsPerPixel));
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = in + static_cast<std::size_t>(y) * rowBytes;
      gdi::Pixel* out = surface->Row(y);
      for (int x = 0; x < width; ++x) {
        switch (bitsPerPixel) {
          // Pixel 10 is bit 0x80 >> 2 = 0x20 of byte 1. A set bit becomes white with a zero fourth
          // byte.
          case 1: out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0x00FFFFFFu : 0u; break;
          case 24: out[x] = gdi::MakePixel(row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 0); break;
          // Copied bytewise because the caller's rows need not be aligned for a Pixel; the fourth
          // byte comes along unchanged.
          default: std::memcpy(&out[x], row + x * 4, 4); break;
        }
      }
    }
  }
  surface_ = std::move(surface);
  return true;
}

bool CBitmap::Attach(std::shared_ptr<gdi::Surface> surface) {
  if (!surface || surface->Empty()) return false;
  surface_ = std::move(surface);
  return true;
}

int CBitmap::GetBitmap(BITMAP* info) const {
  if (!surface_ || !info) return 0;
  *info = BITMAP{};
  info->bmWidth = surface_->Width();
  info->bmHeight = surface_->Height();
  info->bmBitsPixel = static_cast<std::uint16_t>(surface_->Depth());
  info->bmWidthBytes = PackedRowBytes(surface_->Width(), surface_->Depth());
  return static_cast<int>(sizeof(BITMAP));
}

CSize CBitmap::GetSize() const { return surface_ ? CSize(surface_->Width(), surface_->Height()) : CSize(); }

std::optional<std::vector<std::uint8_t>> CBitmap::GetDIBits32(bool bottomUp) const {
  if (!surface_) return std::nullopt;
  const int w = surface_->Width();
  const int h = surface_->Height();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    // With three rows and bottomUp, surface row 0 lands in output row 2.
    const int dstRow = bottomUp ? h - 1 - y : y;
    std::memcpy(out.data() + static_cast<std::size_t>(dstRow) * w * 4, surface_->Row(y),
                static_cast<std::size_t>(w) * 4);
  }
  if (surface_->Depth() != 32) {
    // Only a 32-bit picture has a meaningful fourth byte.
    for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 0;
  }
  return out;
}

// Drops only this object's reference: whoever else shares the surface keeps its pixels. A second
// call returns false.
bool CBitmap::DeleteObject() {
  const bool was = surface_ != nullptr;
  surface_.reset();
  return was;
}

bool CBitmap::LoadBitmap(unsigned id) {
  auto bytes = gdi::ResourceTable::Program().Find("BITMAP", id);
  if (!bytes) return false;
  // Large bitmaps are carried as PNG, so they take less of the program; either decodes.
  auto decoded = gdi::DecodeImage(*bytes);
  if (!decoded) return false;
  // A colour bitmap loaded for drawing is a plain colour bitmap, whatever its file depth.
  if (decoded->surface->Depth() == 32) decoded->surface->SetDepth(24);
  return Attach(std::move(decoded->surface));
}
