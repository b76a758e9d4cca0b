/*
 * Holds a set of pixels as a sorted list of rectangles and computes unions, intersections,
 * differences and rounded shapes on it. FromRects and Combine share one sweep: the tops and
 * bottoms of the input are sorted into edges, the covered spans are worked out for the rows
 * between two neighbouring edges, and BandWriter turns them into rectangles. Finish has to run
 * once the list is complete, because Contains and Intersect reject by bounds_ before they look at
 * a rectangle.
 */
#include "platform/gdi/Region.h"

#include <algorithm>
#include <cmath>

namespace gdi {
namespace {

// A half-open run of columns: left is covered, right is not.
struct Span {
  int left;
  int right;
  bool operator==(const Span&) const = default;
};

// Sorted, disjoint, non-touching spans from any list of spans.
void MergeSpans(std::vector<Span>& spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
  std::size_t out = 0;
  for (const Span& s : spans) {
    // Touching counts as overlapping, so [0,5) and [5,9) become [0,9). Left apart, they would give
    // the same pixels a second form and break comparison by rectangles.
    if (out > 0 && s.left <= spans[out - 1].right) {
      spans[out - 1].right = std::max(spans[out - 1].right, s.right);
    } else {
      spans[out++] = s;
    }
  }
  spans.resize(out);
}

// Appends one band to a rectangle list, merging it into the band above when that band ends
// where this one starts and has the same spans.
class BandWriter {
public:
  explicit BandWriter(std::vector<CRect>& out) : out_(out) {}

  // Bands must arrive from top to bottom. Rows 0-10 and then 10-20 with equal spans end as one
  // band 0-20.
  void Add(int top, int bottom, const std::vector<Span>& spans) {
    // A gap leaves lastBottom_ behind, so the band after it cannot join the one before it.
    if (spans.empty() || bottom <= top) return;
    // The initial lastBottom_ of 0 cannot cause a false match for a first band at row 0:
    // lastSpans_ is still empty and spans is not.
    if (lastBottom_ == top && lastSpans_ == spans) {
      for (std::size_t i = lastStart_; i < out_.size(); ++i) out_[i].bottom = bottom;
      lastBottom_ = bottom;
      return;
    }
    lastStart_ = out_.size();
    for (const Span& s : spans) out_.push_back(CRect(s.left, top, s.right, bottom));
    lastSpans_ = spans;
    lastBottom_ = bottom;
  }

private:
  std::vector<CRect>& out_;
  std::vector<Span> lastSpans_;
  std::size_t lastStart_ = 0;
  int lastBottom_ = 0;
};

// The spans of a canonical rectangle list that cover row band [top, bottom), which lies
// inside one band of the list or outside all of them. `cursor` walks forward only.
void SpansAt(const std::vector<CRect>& rects, std::size_t& cursor, int top, std::vector<Span>& spans) {
  spans.clear();
  while (cursor < rects.size() && rects[cursor].bottom <= top) ++cursor;
  for (std::size_t i = cursor; i < rects.size() && rects[i].top <= top; ++i) {
    if (rects[i].bottom > top) spans.push_back({rects[i].left, rects[i].right});
  }
}

}  // namespace

Region::Region(const CRect& rect) {
  if (!rect.IsRectEmpty()) rects_.push_back(rect);
  Finish();
}

Region Region::FromRects(std::span<const CRect> input) {
  std::vector<CRect> rects;
  rects.reserve(input.size());
  for (const CRect& r : input) {
    if (!r.IsRectEmpty()) rects.push_back(r);
  }
  Region result;
  if (rects.empty()) return result;
  // Order by top lets next walk the list once while the sweep moves down.
  std::sort(rects.begin(), rects.end(), [](const CRect& a, const CRect& b) { return a.top < b.top; });

  std::vector<int> edges;
  edges.reserve(rects.size() * 2);
  for (const CRect& r : rects) {
    edges.push_back(r.top);
    edges.push_back(r.bottom);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  BandWriter writer(result.rects_);
  std::vector<const CRect*> active;
  std::vector<Span> spans;
  std::size_t next = 0;
  for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
    const int top = edges[e];
    const int bottom = edges[e + 1];
    while (next < rects.size() && rects[next].top <= top) active.push_back(&rects[next++]);
    // What remains covers the whole row from top to bottom, since no rectangle starts or ends
    // between two neighbouring edges.
    std::erase_if(active, [top](const CRect* r) { return r->bottom <= top; });
    spans.clear();
    for (const CRect* r : active) spans.push_back({r->left, r->right});
    MergeSpans(spans);
    writer.Add(top, bottom, spans);
  }
  result.Finish();
  return result;
}

// Builds one rectangle per pixel row and lets FromRects join the equal ones. For a 10 x 10
// rectangle with a 10 x 10 ellipse, row 0 has dy 4.5 and halfWidth about 2.18, which gives left 3
// and right 7.
Region Region::RoundRect(const CRect& rect, int ellipseWidth, int ellipseHeight) {
  CRect r = rect;
  r.NormalizeRect();
  if (r.IsRectEmpty()) return Region();
  // Clamping to the rectangle's size keeps the corner ellipses on opposite sides from overlapping.
  const double a = std::min(std::abs(ellipseWidth), r.Width()) / 2.0;
  const double b = std::min(std::abs(ellipseHeight), r.Height()) / 2.0;
  if (a < 1.0 || b < 1.0) return Region(r);

  std::vector<CRect> rows;
  for (int y = r.top; y < r.bottom; ++y) {
    // Distance of the row centre from the centre line of the nearer corner ellipses.
    const double fromTop = (y - r.top) + 0.5;
    const double fromBottom = (r.bottom - y) - 0.5;
    const double dy = b - std::min(fromTop, fromBottom);
    int left = r.left;
    int right = r.right;
    // Rows at or below zero lie between the corners and keep the full width.
    if (dy > 0) {
      const double halfWidth = a * std::sqrt(std::max(0.0, 1.0 - (dy / b) * (dy / b)));
      // A pixel is inside when its centre lies inside the ellipse.
      left = static_cast<int>(std::ceil(r.left + a - halfWidth - 0.5));
      right = static_cast<int>(std::floor(r.right - a + halfWidth - 0.5)) + 1;
    }
    if (right > left) rows.push_back(CRect(left, y, right, y + 1));
  }
  return FromRects(rows);
}

bool Region::Contains(int x, int y) const {
  if (!bounds_.PtInRect({x, y})) return false;
  // The binary search relies on bottoms never decreasing along the list, which the banded order
  // ensures. The loop then visits just the band that holds y.
  auto it = std::partition_point(rects_.begin(), rects_.end(), [y](const CRect& r) { return r.bottom <= y; });
  for (; it != rects_.end() && it->top <= y; ++it) {
    if (x >= it->left && x < it->right) return true;
  }
  return false;
}

// Splits each row band at the span ends of both regions and asks keep about each piece. Gaps
// between spans are asked about too, so keep(false, false) has to be false, or the result would
// cover pixels that neither region has.
template <typename Keep>
Region Region::Combine(const Region& other, Keep keep) const {
  std::vector<int> edges;
  edges.reserve((rects_.size() + other.rects_.size()) * 2);
  for (const CRect& r : rects_) {
    edges.push_back(r.top);
    edges.push_back(r.bottom);
  }
  for (const CRect& r : other.rects_) {
    edges.push_back(r.top);
    edges.push_back(r.bottom);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  Region result;
  BandWriter writer(result.rects_);
  std::size_t cursorA = 0;
  std::size_t cursorB = 0;
  std::vector<Span> spansA, spansB, spans;
  std::vector<int> xs;
  for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
    const int top = edges[e];
    SpansAt(rects_, cursorA, top, spansA);
    SpansAt(other.rects_, cursorB, top, spansB);
    xs.clear();
    for (const Span& s : spansA) {
      xs.push_back(s.left);
      xs.push_back(s.right);
    }
    for (const Span& s : spansB) {
      xs.push_back(s.left);
      xs.push_back(s.right);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    spans.clear();
    std::size_t ia = 0, ib = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      const int x = xs[i];
      while (ia < spansA.size() && spansA[ia].right <= x) ++ia;
      while (ib < spansB.size() && spansB[ib].right <= x) ++ib;
      // Spans ending at or before x were skipped, so the current one covers this piece exactly
      // when it starts no later than x.
      const bool inA = ia < spansA.size() && spansA[ia].left <= x;
      const bool inB = ib < spansB.size() && spansB[ib].left <= x;
      if (!keep(inA, inB)) continue;
      // Rejoins kept neighbours: the union of [0,10) and [5,15) comes as pieces 0-5, 5-10 and
      // 10-15 and leaves as [0,15), while Xor drops the middle piece and leaves two spans.
      if (!spans.empty() && spans.back().right == x) {
        spans.back().right = xs[i + 1];
      } else {
        spans.push_back({x, xs[i + 1]});
      }
    }
    writer.Add(top, edges[e + 1], spans);
  }
  result.Finish();
  return result;
}

Region Region::Union(const Region& other) const {
  if (other.Empty()) return *this;
  if (Empty()) return other;
  return Combine(other, [](bool a, bool b) { return a || b; });
}

Region Region::Intersect(const Region& other) const {
  if (Empty() || other.Empty()) return Region();
  CRect overlap;
  if (!overlap.IntersectRect(bounds_, other.bounds_)) return Region();
  // Two plain rectangles meet in their overlap, so the sweep can be skipped.
  if (IsRectangle() && other.IsRectangle()) return Region(overlap);
  return Combine(other, [](bool a, bool b) { return a && b; });
}

Region Region::Subtract(const Region& other) const {
  if (Empty() || other.Empty()) return *this;
  return Combine(other, [](bool a, bool b) { return a && !b; });
}

Region Region::Xor(const Region& other) const {
  return Combine(other, [](bool a, bool b) { return a != b; });
}

void Region::Offset(int dx, int dy) {
  for (CRect& r : rects_) r.OffsetRect(dx, dy);
  // An empty region keeps its default bounds, wherever it is moved.
  if (!rects_.empty()) bounds_.OffsetRect(dx, dy);
}

Region Region::Scaled(int factor) const {
  // Multiplying keeps the banded form: bands stay sorted, disjoint and apart.
  Region r = *this;
  for (CRect& c : r.rects_) c = CRect(c.left * factor, c.top * factor, c.right * factor, c.bottom * factor);
  r.bounds_ = CRect(bounds_.left * factor, bounds_.top * factor, bounds_.right * factor, bounds_.bottom * factor);
  return r;
}

void Region::Finish() {
  bounds_ = CRect();
  for (const CRect& r : rects_) bounds_.UnionRect(bounds_, r);
}

}  // namespace gdi
