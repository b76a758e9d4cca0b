#pragma once
// A region object as the programs use it: created from a shape, combined, offset, tested,
// and handed to a device context as a clip or to a window as its shape.

#include <optional>
#include <span>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"

// Kinds of region a query reports.
enum RegionKind : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
// Ways to combine two regions.
enum RegionCombine : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

class CRgn : public CGdiObject {
public:
  CRgn() = default;

  bool CreateRectRgn(int left, int top, int right, int bottom);
  bool CreateRectRgnIndirect(LPCRECT rect);
  bool CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
  bool CreateEllipticRgn(int left, int top, int right, int bottom);
  // The union of a list of rectangles, e.g. the opaque runs of a mask picture.
  bool CreateFromRects(std::span<const CRect> rects);
  bool CreateFromRegion(const gdi::Region& region);

  // this := a <mode> b (b is ignored for RGN_COPY). Returns the kind of the result, or
  // RGN_ERROR when an operand was never created.
  int CombineRgn(const CRgn* a, const CRgn* b, int mode);
  int CopyRgn(const CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }
  int OffsetRgn(int dx, int dy);
  int OffsetRgn(CPoint delta) { return OffsetRgn(delta.x, delta.y); }
  bool PtInRegion(int x, int y) const;
  bool PtInRegion(CPoint p) const { return PtInRegion(p.x, p.y); }
  bool RectInRegion(LPCRECT rect) const;
  int GetRgnBox(LPRECT box) const;
  bool EqualRgn(const CRgn* other) const;

  bool IsCreated() const override { return region_.has_value(); }
  bool DeleteObject() override;
  // The pixels of the region; empty when not created.
  const gdi::Region& Region() const;

private:
  int Kind() const;
  std::optional<gdi::Region> region_;
};
