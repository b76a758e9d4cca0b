/*
 * Allocates the pixel blocks within fixed size limits, fills them, and turns colours into pixels
 * for a given depth.
 */
#include "platform/gdi/Surface.h"

#include <algorithm>

namespace gdi {

bool Surface::SizeIsSane(std::int64_t width, std::int64_t height) {
  // Both the sides and the area are limited: 16384 x 4096 is exactly kMaxPixels and passes, 16384
  // x 4097 does not.
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

Surface::Surface(int width, int height, int depth) : depth_(depth) {
  if (!SizeIsSane(width, height)) return;
  width_ = width;
  height_ = height;
  pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

std::shared_ptr<Surface> Surface::Create(int width, int height, int depth) {
  return std::make_shared<Surface>(width, height, depth);
}

void Surface::Fill(Pixel p) { std::fill(pixels_.begin(), pixels_.end(), p); }

Pixel PixelForDepth(COLORREF color, int depth) {
  if (depth == 1) {
    // The brighter half of the colour cube maps to white.
    int sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
    // The sum runs from 0 to 765: grey 128,128,128 gives 384 and becomes white, pure red gives 255
    // and becomes black.
    return sum >= 384 ? 0x00FFFFFFu : 0u;
  }
  return PixelFromColor(color);
}

}  // namespace gdi
