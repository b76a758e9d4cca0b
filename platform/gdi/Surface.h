#pragma once
// A block of pixels that device contexts draw into: a top-level window's back buffer or the
// storage of a bitmap. Pixels are always held as 32-bit B, G, R, A words, top row first, with
// no padding (pitch = 4 * width). The depth says what the pixels stand for:
//   32  colour with a meaningful alpha byte;
//   24  colour, the alpha byte is carried along but means nothing;
//    1  monochrome: every pixel is exactly black (bit 0) or white (bit 1), alpha 0.
// Keeping one layout lets every drawing loop work on one pixel type.
//
// The scale says how many pixels across and down one logical pixel of the programs takes:
// 1, or 2 for a window (or a picture made for one) on a screen the desktop scales by 2. The
// pixels are always the surface's own; Width() and Height() count them, LogicalWidth() and
// LogicalHeight() the logical pixels they stand for. Device contexts draw in logical
// coordinates and reach the pixels through the scale.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/gdi/Color.h"
#include "platform/gdi/Geometry.h"

namespace gdi {

// Pixel storage that starts zeroed without writing the zeros: calloc hands out fresh pages of
// a large block as they are, so a window's surface takes memory only where it is painted.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  // Value-initialising is a no-op: the memory is zero already.
  template <typename U>
  void construct(U*) {}
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const ZeroedAllocator<U>&) const {
    return true;
  }
};

class Surface {
public:
  // Largest side and area we agree to allocate, whatever a file or a caller claims.
  static constexpr int kMaxSide = 16384;
  static constexpr std::int64_t kMaxPixels = 64LL * 1024 * 1024;

  Surface() = default;
  // A zeroed surface of scale 1; a size beyond the limits (or negative) gives an empty surface.
  Surface(int width, int height, int depth = 32);

  static bool SizeIsSane(std::int64_t width, std::int64_t height);
  static std::shared_ptr<Surface> Create(int width, int height, int depth = 32);
  // A zeroed surface of logicalWidth x logicalHeight logical pixels at `scale` (1 or 2), so
  // scale times as many pixels each way; empty when that is beyond the limits.
  static std::shared_ptr<Surface> CreateScaled(int logicalWidth, int logicalHeight, int scale, int depth = 32);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Scale() const { return scale_; }
  int LogicalWidth() const { return width_ / scale_; }
  int LogicalHeight() const { return height_ / scale_; }
  CRect LogicalBounds() const { return {0, 0, LogicalWidth(), LogicalHeight()}; }
  // Takes the pixels as a picture made at `scale` (a finer rendition of a logical size):
  // false, and nothing changes, when the size is not a whole number of logical pixels.
  bool SetScale(int scale);
  int Depth() const { return depth_; }
  bool IsMonochrome() const { return depth_ == 1; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  int Pitch() const { return width_ * 4; }
  CRect Bounds() const { return {0, 0, width_, height_}; }

  std::uint8_t* Bits() { return reinterpret_cast<std::uint8_t*>(pixels_.data()); }
  const std::uint8_t* Bits() const { return reinterpret_cast<const std::uint8_t*>(pixels_.data()); }
  Pixel* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const Pixel* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  Pixel& At(int x, int y) { return Row(y)[x]; }
  Pixel At(int x, int y) const { return Row(y)[x]; }

  void Fill(Pixel p);
  // Reinterprets the pixels at another depth (no conversion), e.g. 24 -> 32 after decoding.
  void SetDepth(int depth) { depth_ = depth; }

private:
  int width_ = 0;
  int height_ = 0;
  int depth_ = 32;
  int scale_ = 1;
  std::vector<Pixel, ZeroedAllocator<Pixel>> pixels_;
};

// The pixel a colour becomes on a surface of the given depth: on a monochrome surface the
// nearest of black and white, elsewhere the colour with alpha 0.
Pixel PixelForDepth(COLORREF color, int depth);

}  // namespace gdi
