#include "quillon/app/WndRegion.h"

#include <filesystem>
#include <vector>

#include "platform/gdi/ImageCodec.h"
#include "platform/sys/AtomicFile.h"

namespace app {

namespace {
// A mask bitmap is a few hundred kilobytes; anything larger is not one.
constexpr std::size_t kMaxMaskFileBytes = 64u << 20;
// The rectangle list grows by this many at a time.
constexpr std::size_t kRectGrowth = 500;
}  // namespace

std::optional<CRgn> CWndRegion::BitmapToRegion(const CBitmap& bitmap) {
  BITMAP info;
  if (!bitmap.GetBitmap(&info)) return std::nullopt;
  width = info.bmWidth;
  height = info.bmHeight;
  // The bitmap's own rows are already 32-bit B, G, R, x words (black or white for a monochrome
  // mask): they are scanned where they are, bottom row first, rather than copied whole.
  const std::shared_ptr<gdi::Surface>& pixels = bitmap.Surface();
  if (!pixels || pixels->Width() < width || pixels->Height() < height) return std::nullopt;

  std::vector<CRect> rects;
  rects.reserve(kRectGrowth);
  for (int y = 0; y < height; ++y) {
    const int top = height - 1 - y;
    const gdi::Pixel* row = pixels->Row(top);
    int x = 0;
    while (x < width) {
      auto opaque = [&](int at) { return (row[at] & 0x00FFFFFFu) != kTransparentMaskColor; };
      while (x < width && !opaque(x)) ++x;
      if (x >= width) break;
      const int left = x;
      while (x < width && opaque(x)) ++x;
      if (rects.size() == rects.capacity()) rects.reserve(rects.size() + kRectGrowth);
      rects.emplace_back(left, top, x, top + 1);
    }
  }
  CRgn region;
  if (!region.CreateFromRects(rects)) return std::nullopt;
  return region;
}

int CWndRegion::ColorTableBytes(std::uint32_t headerSize, int bitsPerPixel, std::uint32_t colorsUsed) {
  auto entriesFor = [](int bits) { return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0; };
  if (headerSize == 12) return 3 * entriesFor(bitsPerPixel);
  return 4 * (colorsUsed ? static_cast<int>(colorsUsed) : entriesFor(bitsPerPixel));
}

bool LoadSkinMask(CBitmap& mask, const std::string& file, unsigned resourceId) {
  std::error_code ec;
  // A folder, a FIFO or a device is no mask; only a regular file is read.
  if (std::filesystem::is_regular_file(file, ec)) {
    sys::FileContent content = sys::ReadFileLimited(file, kMaxMaskFileBytes);
    if (content.status == sys::FileStatus::kRead) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data.data());
      if (auto decoded = gdi::DecodeImage({bytes, content.data.size()})) {
        if (mask.Attach(decoded->surface)) return true;
      }
    }
  }
  return mask.LoadBitmap(resourceId);
}

}  // namespace app
