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
  const auto pixels = bitmap.GetDIBits32(true);  // bottom-up rows of B, G, R, x
  if (!pixels || pixels->size() < static_cast<std::size_t>(width) * height * 4) return std::nullopt;

  std::vector<CRect> rects;
  rects.reserve(kRectGrowth);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels->data() + static_cast<std::size_t>(y) * width * 4;
    const int top = height - 1 - y;
    int x = 0;
    while (x < width) {
      auto opaque = [&](int at) {
        const std::uint8_t* p = row + at * 4;
        const std::uint32_t value = p[0] | p[1] << 8 | p[2] << 16;
        return value != kTransparentMaskColor;
      };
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
