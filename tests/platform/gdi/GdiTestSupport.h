#pragma once
// Small helpers for drawing tests: surfaces filled with a known pixel and memory contexts.

#include <memory>

#include "platform/gdi/DC.h"

namespace gdi::testing {

inline std::shared_ptr<Surface> FilledSurface(int width, int height, Pixel fill, int depth = 32) {
  auto s = Surface::Create(width, height, depth);
  s->Fill(fill);
  return s;
}

// A memory context with its own bitmap of the given depth, filled with one pixel value.
struct MemoryDc {
  CBitmap bitmap;
  CDC dc;
  MemoryDc(int width, int height, int depth, Pixel fill = 0) {
    bitmap.CreateBitmap(width, height, 1, static_cast<unsigned>(depth), nullptr);
    bitmap.Surface()->Fill(fill);
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
  }
  Pixel At(int x, int y) const { return bitmap.Surface()->At(x, y); }
  Surface& Pixels() { return *bitmap.Surface(); }
};

}  // namespace gdi::testing
