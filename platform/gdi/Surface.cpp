/*
 * Allocates and describes the pixel blocks that drawing works on, refusing sizes beyond fixed
 * limits by leaving the surface empty instead of failing.
 */
#include "platform/gdi/Surface.h"

#include <algorithm>

namespace gdi {

bool Surface::SizeIsSane(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

Surface::Surface(int width, int height, int depth) : depth_(depth) {
  // Width and height stay 0 here, which is what Empty reports to the caller.
  if (!SizeIsSane(width, height)) return;
  width_ = width;
  height_ = height;
  pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

std::shared_ptr<Surface> Surface::Create(int width, int height, int depth) {
  return std::make_shared<Surface>(width, height, depth);
}

std::shared_ptr<Surface> Surface::CreateScaled(int logicalWidth, int logicalHeight, int scale, int depth) {
  // The products are formed in 64 bits, so a huge size cannot overflow before the limits are
  // checked.
  if (scale < 1 ||
      !SizeIsSane(static_cast<std::int64_t>(logicalWidth) * scale, static_cast<std::int64_t>(logicalHeight) * scale)) {
    return std::make_shared<Surface>();
  }
  auto surface = std::make_shared<Surface>(logicalWidth * scale, logicalHeight * scale, depth);
  surface->scale_ = scale;
  return surface;
}

bool Surface::SetScale(int scale) {
  // A width of 5 cannot hold whole logical pixels at scale 2 and is refused.
  if (scale < 1 || width_ % scale != 0 || height_ % scale != 0) return false;
  scale_ = scale;
  return true;
}

void Surface::Fill(Pixel p) { std::fill(pixels_.begin(), pixels_.end(), p); }

Pixel PixelForDepth(COLORREF color, int depth) {
  if (depth == 1) {
    // The brighter half of the colour cube maps to white.
    int sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
    // The sum runs to 765: grey 128 gives 384 and turns white, grey 127 gives 381 and turns black.
    return sum >= 384 ? 0x00FFFFFFu : 0u;
  }
  return PixelFromColor(color);
}

}  // namespace gdi
