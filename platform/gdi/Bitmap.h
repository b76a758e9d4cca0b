#pragma once
// A bitmap: a surface of 32, 24 or 1 bits per pixel that a memory context can select and
// draw into. The pixels are shared with the contexts that select it.
//
// Sizes are logical pixels. A colour bitmap the program makes or loads has the program's
// scale (ProgramScale.h), one made compatible with a context the scale of that context's
// surface; a monochrome one has scale 1.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Surface.h"

class CDC;

// What GetBitmap reports. widthBytes is the row size of the depth's own packed format
// (rows rounded up to 16 bits); bits is null, as for any bitmap owned by the drawing layer:
// raw access goes through Surface().
struct BITMAP {
  int bmType = 0;
  int bmWidth = 0;
  int bmHeight = 0;
  int bmWidthBytes = 0;
  std::uint16_t bmPlanes = 1;
  std::uint16_t bmBitsPixel = 0;
  void* bmBits = nullptr;
};

class CBitmap : public CGdiObject {
public:
  CBitmap() = default;

  // bitsPerPixel 1, 24 or 32. bits (optional) are packed rows, top row first, each row
  // rounded up to 16 bits; 1-bit rows hold the leftmost pixel in the high bit. At a larger
  // scale each of the given pixels covers its logical pixel.
  bool CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits);
  // A bitmap of the context's depth: 1 bit for a memory context that still holds its initial
  // monochrome bitmap, else 32 bits at the scale of the context's surface (the program's scale
  // without a context). Zeroed (black).
  bool CreateCompatibleBitmap(CDC* dc, int width, int height);
  // Loads a "BITMAP" resource of the program's embedded resources (a BMP, or a PNG), at the
  // program's scale (ScaledPicture.h).
  bool LoadBitmap(unsigned id);
  // Takes over a decoded surface (e.g. from the BMP reader).
  bool Attach(std::shared_ptr<gdi::Surface> surface);

  int GetBitmap(BITMAP* info) const;
  CSize GetSize() const;
  // The pixels as 32-bit B, G, R, x rows of the logical size (at a larger scale, the first
  // pixel of each logical pixel), bottom row first when bottomUp; nothing when not created.
  // Monochrome pixels come out black or white.
  std::optional<std::vector<std::uint8_t>> GetDIBits32(bool bottomUp) const;

  bool IsCreated() const override { return surface_ != nullptr; }
  bool DeleteObject() override;
  const std::shared_ptr<gdi::Surface>& Surface() const { return surface_; }

private:
  std::shared_ptr<gdi::Surface> surface_;
};
