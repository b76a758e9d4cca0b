#pragma once
// Pixel loops shared by the device context: raster operations and alpha blending between
// surfaces, already translated into surface coordinates. Each entry point picks its loop
// once (a template instantiation per operation) and runs it over every clip rectangle.
//
// Rounding: a product x * a / 255 (x, a in 0..255) is rounded to the nearest integer, with
// exact halves impossible since 255 is odd; MulDiv255 computes it without a division.
//   per-pixel alpha (premultiplied source):  d' = s + d * (255 - sA) / 255, saturating
//   constant alpha ca:                       d' = s * ca / 255 + d * (255 - ca) / 255
//   both:                                    s := s * ca / 255 on all four bytes, then per-pixel
// So constant-alpha black at 200 over a channel of 100 gives 100 * 55 / 255 = 21.57 -> 22.
// Premultiplying a picture (PremultiplyAlpha) rounds down, as the skin code always did.

#include <cstdint>
#include <span>

#include "platform/gdi/Surface.h"

namespace gdi {

constexpr std::uint32_t MulDiv255(std::uint32_t x, std::uint32_t a) {
  const std::uint32_t t = x * a + 128;
  return (t + (t >> 8)) >> 8;
}

// Colours a blit needs for conversions between monochrome and colour.
struct BlitColors {
  COLORREF destText = 0;  // monochrome 0 bits become this on a colour destination
  COLORREF destBk = 0;    // monochrome 1 bits become this on a colour destination
  COLORREF sourceBk = 0;  // colour source pixels equal to this become 1 on a monochrome destination
  COLORREF pattern = 0;   // brush colour for the operations that use one
};

// Applies one raster operation (a three-operand code such as 0xCC for a copy) from the
// source rectangle onto the destination rectangle, stretching by nearest pixel when the
// sizes differ. Destination pixels whose source falls outside the source surface, or that
// lie outside every clip rectangle, are left alone. `source` may be null for operations
// that ignore it. False for an unknown operation.
bool RasterBlit(Surface& dest, const CRect& destRect, const Surface* source, const CRect& sourceRect, std::uint8_t rop,
                const BlitColors& colors, std::span<const CRect> clip);

// Source-over blend of the source rectangle onto the destination rectangle (stretched by
// nearest pixel), with the rules above.
void AlphaBlendBlit(Surface& dest, const CRect& destRect, const Surface& source, const CRect& sourceRect,
                    std::uint8_t constantAlpha, bool perPixelAlpha, std::span<const CRect> clip);

// B, G and R := channel * A / 255 rounded down, for every pixel; A unchanged.
void PremultiplyAlpha(Surface& surface);

// Blends `color` into each destination pixel by an 8-bit coverage mask (text glyphs):
// d' = color * c / 255 + d * (255 - c) / 255 on B, G, R; A unchanged. The mask is
// maskWidth x maskHeight with rows `maskPitch` bytes apart, its top-left at (x, y).
void BlendCoverage(Surface& dest, int x, int y, const std::uint8_t* mask, int maskWidth, int maskHeight, int maskPitch,
                   COLORREF color, std::span<const CRect> clip);

}  // namespace gdi
