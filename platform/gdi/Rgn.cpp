/*
 * Holds an optional pixel region behind a handle-like interface. The create calls replace whatever
 * is held and DeleteObject empties it, while the geometry itself is left to gdi::Region.
 * Operations that report a region kind get it from Kind, so the codes agree between them.
 */
#include "platform/gdi/Rgn.h"

bool CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  CRect r(left, top, right, bottom);
  r.NormalizeRect();
  region_ = gdi::Region(r);
  return true;
}

bool CRgn::CreateRectRgnIndirect(LPCRECT rect) {
  return rect && CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

bool CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  region_ = gdi::Region::RoundRect(CRect(left, top, right, bottom), ellipseWidth, ellipseHeight);
  return true;
}

bool CRgn::CreateEllipticRgn(int left, int top, int right, int bottom) {
  CRect r(left, top, right, bottom);
  r.NormalizeRect();
  region_ = gdi::Region::Ellipse(r);
  return true;
}

bool CRgn::CreateFromRects(std::span<const CRect> rects) {
  region_ = gdi::Region::FromRects(rects);
  return true;
}

bool CRgn::CreateFromRegion(const gdi::Region& region) {
  region_ = region;
  return true;
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  if (!a || !a->IsCreated()) return RGN_ERROR;
  if (mode == RGN_COPY) {
    region_ = a->region_;
    return Kind();
  }
  if (!b || !b->IsCreated()) return RGN_ERROR;
  switch (mode) {
    // Each operation builds a new region before the assignment, so this object may itself be a or
    // b. An unknown mode leaves the old region in place.
    case RGN_AND: region_ = a->region_->Intersect(*b->region_); break;
    case RGN_OR: region_ = a->region_->Union(*b->region_); break;
    case RGN_XOR: region_ = a->region_->Xor(*b->region_); break;
    case RGN_DIFF: region_ = a->region_->Subtract(*b->region_); break;
    default: return RGN_ERROR;
  }
  return Kind();
}

int CRgn::OffsetRgn(int dx, int dy) {
  if (!region_) return RGN_ERROR;
  region_->Offset(dx, dy);
  return Kind();
}

bool CRgn::PtInRegion(int x, int y) const { return region_ && region_->Contains(x, y); }

bool CRgn::RectInRegion(LPCRECT rect) const { return region_ && rect && !region_->Intersect(*rect).Empty(); }

int CRgn::GetRgnBox(LPRECT box) const {
  if (!region_) return RGN_ERROR;
  if (box) *box = region_->Bounds();
  return Kind();
}

bool CRgn::EqualRgn(const CRgn* other) const {
  // A region that was never created equals nothing, not even another such region; two created but
  // empty ones are equal.
  return region_ && other && other->region_ && *region_ == *other->region_;
}

bool CRgn::DeleteObject() {
  const bool was = region_.has_value();
  region_.reset();
  return was;
}

const gdi::Region& CRgn::Region() const {
  static const gdi::Region kEmpty;
  // The shared empty region gives the returned reference something to point at when nothing was
  // created.
  return region_ ? *region_ : kEmpty;
}

int CRgn::Kind() const {
  if (!region_) return RGN_ERROR;
  // Emptiness is tested first because an empty region has no rectangles and would otherwise count
  // as complex. An L shape needs two rectangles, so it gives COMPLEXREGION.
  if (region_->Empty()) return NULLREGION;
  return region_->IsRectangle() ? SIMPLEREGION : COMPLEXREGION;
}
