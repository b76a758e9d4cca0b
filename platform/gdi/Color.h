#pragma once
// Colours as the programs write them: 0x00BBGGRR, built with RGB(r, g, b).

#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// GetPixel's answer for a point outside the surface or the clip.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

namespace gdi {

// A surface pixel as a 32-bit value: bytes B, G, R, A in memory, so 0xAARRGGBB on this
// little-endian machine.
using Pixel = std::uint32_t;

constexpr Pixel PixelFromColor(COLORREF c, std::uint8_t alpha = 0) {
  return (static_cast<Pixel>(alpha) << 24) | (static_cast<Pixel>(GetRValue(c)) << 16) |
         (static_cast<Pixel>(GetGValue(c)) << 8) | static_cast<Pixel>(GetBValue(c));
}
constexpr COLORREF ColorFromPixel(Pixel p) {
  return RGB(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
}
constexpr std::uint8_t PixelB(Pixel p) { return static_cast<std::uint8_t>(p); }
constexpr std::uint8_t PixelG(Pixel p) { return static_cast<std::uint8_t>(p >> 8); }
constexpr std::uint8_t PixelR(Pixel p) { return static_cast<std::uint8_t>(p >> 16); }
constexpr std::uint8_t PixelA(Pixel p) { return static_cast<std::uint8_t>(p >> 24); }
constexpr Pixel MakePixel(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
  return static_cast<Pixel>(b) | (static_cast<Pixel>(g) << 8) | (static_cast<Pixel>(r) << 16) |
         (static_cast<Pixel>(a) << 24);
}

}  // namespace gdi
