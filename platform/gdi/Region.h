#pragma once
// A set of pixels described by rectangles, kept in a canonical banded form: rectangles do
// not overlap, are sorted by top then left, rows of rectangles with equal top and bottom
// form a band, and vertically adjacent bands with the same spans are merged. Two regions
// covering the same pixels therefore compare equal.

#include <span>
#include <vector>

#include "platform/gdi/Geometry.h"

namespace gdi {

class Region {
public:
  Region() = default;
  explicit Region(const CRect& rect);

  // Union of any rectangles, overlapping or not; empty ones are ignored.
  static Region FromRects(std::span<const CRect> rects);
  // Rectangle (left, top)-(right, bottom) with its corners cut by an ellipse of
  // ellipseWidth x ellipseHeight. A pixel belongs to a corner when its centre lies inside the
  // ellipse; right and bottom are excluded, as for a plain rectangle.
  static Region RoundRect(const CRect& rect, int ellipseWidth, int ellipseHeight);
  static Region Ellipse(const CRect& rect) { return RoundRect(rect, rect.Width(), rect.Height()); }

  const std::vector<CRect>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }
  bool IsRectangle() const { return rects_.size() == 1; }
  const CRect& Bounds() const { return bounds_; }
  bool Contains(int x, int y) const;
  bool Contains(CPoint p) const { return Contains(p.x, p.y); }

  Region Union(const Region& other) const;
  Region Intersect(const Region& other) const;
  Region Subtract(const Region& other) const;
  Region Xor(const Region& other) const;
  Region Intersect(const CRect& rect) const { return Intersect(Region(rect)); }
  void Offset(int dx, int dy);
  // Every coordinate times `factor` (> 0): the same area on a surface of that scale.
  Region Scaled(int factor) const;

  bool operator==(const Region& other) const { return rects_ == other.rects_; }

private:
  template <typename Keep>
  Region Combine(const Region& other, Keep keep) const;
  void Finish();

  std::vector<CRect> rects_;
  CRect bounds_;
};

}  // namespace gdi
