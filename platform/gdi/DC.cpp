/*
 * Draws fills, lines, frames and blits into one bound surface, keeping the selected tools,
 * colours, origins and clip in a copyable state. Logical input goes through ToSurface into surface
 * pixels, and the result is limited by effectiveClip_, which UpdateClip derives from the surface
 * bounds, the device clip and the selected clip. Solid shapes mostly end in FillSurfaceRect, while
 * blits hand translated rectangles and the clip rectangles to the pixel loops of Blend.h. Code
 * that changes the surface, its scale, the surface origin or either clip must call UpdateClip
 * afterwards, or drawing goes on with the old limits.
 */
#include "platform/gdi/DC.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/gdi/Blend.h"
#include "platform/gdi/ProgramScale.h"

// CBitmap's one member that asks a device context lives here, so the bitmap does not depend
// on the context that selects it.
bool CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  if (!gdi::Surface::SizeIsSane(width, height)) return false;
  // A window context, or no context at all, gives 32 bits. Only a memory context whose current
  // surface is monochrome gives 1, so select a colour bitmap into it first to get a colour result.
  int depth = 32;
  if (dc && dc->IsMemoryDC() && dc->Surface()) depth = dc->Surface()->IsMonochrome() ? 1 : 32;
  // A colour copy of what a context shows has that context's scale, so a blit between them
  // stays one to one.
  int scale = dc && dc->Surface() ? dc->Surface()->Scale() : gdi::ProgramScale::Get();
  if (depth == 1) scale = 1;
  auto surface = gdi::Surface::CreateScaled(width, height, scale, depth);
  // surface_ is replaced only after this check, so a failed call leaves the bitmap with the pixels
  // it had.
  if (surface->Empty()) return false;
  surface_ = std::move(surface);
  return true;
}

// The pen slots follow the order that SelectStockObject expects: white, black, null. A brush's
// slot is its stock number, so NULL_BRUSH must stay below the six entries of stockBrushes_.
// ResetState comes last because it copies the default pen and brush, which must exist by then.
CDC::CDC() {
  stockPens_[0].CreateStockObject(WHITE_PEN);
  stockPens_[1].CreateStockObject(BLACK_PEN);
  stockPens_[2].CreateStockObject(NULL_PEN);
  for (int i = 0; i <= NULL_BRUSH; ++i) stockBrushes_[i].CreateStockObject(i);
  defaultPen_.CreateStockObject(BLACK_PEN);
  defaultBrush_.CreateStockObject(WHITE_BRUSH);
  ResetState();
}

CDC::~CDC() = default;

// Each tool is held twice: the pointer is what a later SelectObject hands back, the value is what
// the drawing calls read. fontValue stays null here, which stands for the default font. The clip
// is emptied too, so callers follow up with UpdateClip.
void CDC::ResetState() {
  state_ = State();
  saved_.clear();
  state_.pen = &defaultPen_;
  state_.penValue = defaultPen_;
  state_.brush = &defaultBrush_;
  state_.brushValue = defaultBrush_;
  state_.font = &defaultFont_;
}

// The scale is taken from the new surface before UpdateClip needs it. Clearing memory_ makes later
// bitmap selection fail, and bitmap_ is cleared along with the initial bitmap so that it cannot
// point at a destroyed one.
void CDC::BindSurface(std::shared_ptr<gdi::Surface> surface, CPoint surfaceOrigin) {
  surface_ = std::move(surface);
  scale_ = surface_ ? surface_->Scale() : 1;
  surfaceOrigin_ = surfaceOrigin;
  deviceClip_.reset();
  memory_ = false;
  bitmap_ = nullptr;
  initialBitmap_.reset();
  ResetState();
  UpdateClip();
}

// Both clips are stored in device coordinates, so moving the origin carries them along; only their
// surface version has to be rebuilt.
void CDC::SetSurfaceOrigin(CPoint surfaceOrigin) {
  surfaceOrigin_ = surfaceOrigin;
  UpdateClip();
}

void CDC::SetDeviceClip(std::optional<gdi::Region> deviceClip) {
  deviceClip_ = std::move(deviceClip);
  UpdateClip();
}

// The context owns its first bitmap, so the first bitmap selection can return it and the caller
// can select it back. Its single bit of depth is also what makes CreateCompatibleBitmap produce
// monochrome bitmaps until a colour one is selected.
bool CDC::CreateCompatibleDC(CDC* reference) {
  initialBitmap_ = std::make_unique<CBitmap>();
  initialBitmap_->CreateBitmap(1, 1, 1, 1, nullptr);
  surface_ = initialBitmap_->Surface();
  scale_ = 1;
  surfaceOrigin_ = {};
  deviceClip_.reset();
  memory_ = true;
  bitmap_ = initialBitmap_.get();
  ResetState();
  UpdateClip();
  return true;
}

// Returns whether there was a surface to let go, so a second call in a row returns false. With
// surface_ null, UpdateClip leaves an empty clip.
bool CDC::DeleteDC() {
  const bool was = surface_ != nullptr;
  surface_.reset();
  scale_ = 1;
  bitmap_ = nullptr;
  initialBitmap_.reset();
  memory_ = false;
  deviceClip_.reset();
  ResetState();
  UpdateClip();
  return was;
}

int CDC::GetDeviceCaps(int index) const {
  switch (index) {
    case LOGPIXELSX:
    // The resolution stays 96 at every scale because callers work in logical pixels; the sizes
    // below are logical for the same reason.
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return DepthOf();
    case HORZRES: return surface_ ? surface_->LogicalWidth() : 0;
    case VERTRES: return surface_ ? surface_->LogicalHeight() : 0;
    default: return 0;
  }
}

// ---- Selection ----

CPen* CDC::SelectObject(CPen* pen) {
  // A null result means failure and leaves the current pen selected. The brush, font and bitmap
  // versions keep the same rule.
  if (!pen || !pen->IsCreated()) return nullptr;
  CPen* old = state_.pen;
  state_.pen = pen;
  state_.penValue = *pen;
  return old;
}

CBrush* CDC::SelectObject(CBrush* brush) {
  if (!brush || !brush->IsCreated()) return nullptr;
  CBrush* old = state_.brush;
  state_.brush = brush;
  state_.brushValue = *brush;
  return old;
}

CFont* CDC::SelectObject(CFont* font) {
  // The default font is what a fresh context returns as "the old font"; selecting it back
  // must restore it, or the context keeps pointing at a font its owner is about to destroy.
  if (font == &defaultFont_) {
    CFont* old = state_.font;
    state_.font = &defaultFont_;
    state_.fontValue.reset();
    return old;
  }
  if (!font || !font->IsCreated()) return nullptr;
  CFont* old = state_.font;
  state_.font = font;
  // Holding the font itself, not just the CFont pointer, keeps it alive for drawing for as long as
  // it is selected.
  state_.fontValue = font->Font();
  return old;
}

// The bitmap is not part of State, so RestoreDC does not bring back an earlier one; the caller has
// to select the returned pointer again. The clip selected by the caller stays, and UpdateClip fits
// it to the new surface's bounds and scale.
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  if (!memory_ || !bitmap || !bitmap->IsCreated()) return nullptr;
  CBitmap* old = bitmap_;
  bitmap_ = bitmap;
  surface_ = bitmap->Surface();
  scale_ = surface_->Scale();
  UpdateClip();
  return old;
}

// A null object fails each cast and ends in the null return, so passing on the result of a failed
// selection does no harm.
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  if (auto* pen = dynamic_cast<CPen*>(object)) return SelectObject(pen);
  if (auto* brush = dynamic_cast<CBrush*>(object)) return SelectObject(brush);
  if (auto* font = dynamic_cast<CFont*>(object)) return SelectObject(font);
  if (auto* bitmap = dynamic_cast<CBitmap*>(object)) return SelectObject(bitmap);
  return nullptr;
}

CGdiObject* CDC::SelectStockObject(int stock) {
  switch (stock) {
    case WHITE_PEN: return SelectObject(&stockPens_[0]);
    case BLACK_PEN: return SelectObject(&stockPens_[1]);
    case NULL_PEN: return SelectObject(&stockPens_[2]);
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: return SelectObject(&defaultFont_);
    default:
      // The stock number is used directly as the array index, which the range test keeps within
      // the slots filled by the constructor.
      if (stock >= WHITE_BRUSH && stock <= NULL_BRUSH) return SelectObject(&stockBrushes_[stock]);
      return nullptr;
  }
}

// ---- Attributes ----

COLORREF CDC::SetTextColor(COLORREF color) { return std::exchange(state_.textColor, color); }
COLORREF CDC::SetBkColor(COLORREF color) { return std::exchange(state_.bkColor, color); }
int CDC::SetBkMode(int mode) {
  // Both valid modes are nonzero, so 0 tells the caller that the mode was refused and the old one
  // kept.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(state_.bkMode, mode);
}

// ---- Coordinates ----

int CDC::SetMapMode(int mode) { return MM_TEXT; }

// No UpdateClip is needed here or in SetWindowOrg: the clips are in device coordinates and do not
// follow the logical origin.
CPoint CDC::SetViewportOrg(int x, int y) {
  CPoint old = state_.viewportOrg;
  state_.viewportOrg = {x, y};
  return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  return SetViewportOrg(state_.viewportOrg.x + dx, state_.viewportOrg.y + dy);
}

CPoint CDC::SetWindowOrg(int x, int y) {
  CPoint old = state_.windowOrg;
  state_.windowOrg = {x, y};
  return old;
}

CSize CDC::SetWindowExt(CSize size) { return std::exchange(state_.windowExt, size); }
CSize CDC::SetViewportExt(CSize size) { return std::exchange(state_.viewportExt, size); }

// With a viewport origin of 10 and a window origin of 3, logical 20 becomes device 27; DPtoLP
// takes 27 back to 20.
void CDC::LPtoDP(CPoint* p) const {
  p->x += state_.viewportOrg.x - state_.windowOrg.x;
  p->y += state_.viewportOrg.y - state_.windowOrg.y;
}
void CDC::LPtoDP(LPRECT r) const {
  r->OffsetRect(state_.viewportOrg.x - state_.windowOrg.x, state_.viewportOrg.y - state_.windowOrg.y);
}
void CDC::DPtoLP(CPoint* p) const {
  p->x -= state_.viewportOrg.x - state_.windowOrg.x;
  p->y -= state_.viewportOrg.y - state_.windowOrg.y;
}
void CDC::DPtoLP(LPRECT r) const {
  r->OffsetRect(state_.windowOrg.x - state_.viewportOrg.x, state_.windowOrg.y - state_.viewportOrg.y);
}

// The origins are in logical pixels, so they are added before scaling. With x 5, window origin 2,
// viewport origin 10, surface origin 100 and scale 2, the result is (5 - 2 + 10 + 100) * 2 = 226,
// the first pixel of that logical pixel's block.
CPoint CDC::ToSurface(int x, int y) const {
  return {(x - state_.windowOrg.x + state_.viewportOrg.x + surfaceOrigin_.x) * scale_,
          (y - state_.windowOrg.y + state_.viewportOrg.y + surfaceOrigin_.y) * scale_};
}

// Both corners are mapped as points, so right and bottom stay exclusive: a width of 3 becomes 6 at
// scale 2.
CRect CDC::ToSurface(const CRect& logical) const {
  const CPoint a = ToSurface(logical.left, logical.top);
  const CPoint b = ToSurface(logical.right, logical.bottom);
  return {a.x, a.y, b.x, b.y};
}

// ---- State stack ----

int CDC::SaveDC() {
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}

// Levels count from 1, as returned by SaveDC. With three saved states, -1 means level 3 and 1
// means the oldest; 0 or anything out of range fails and changes nothing. The restored level and
// those above it are dropped, so each can be restored once.
bool CDC::RestoreDC(int level) {
  const int depth = static_cast<int>(saved_.size());
  const int target = level < 0 ? depth + level + 1 : level;
  if (target < 1 || target > depth) return false;
  state_ = saved_[static_cast<std::size_t>(target - 1)];
  saved_.resize(static_cast<std::size_t>(target - 1));
  // The restored state may hold a different clip, which effectiveClip_ does not reflect until this
  // call.
  UpdateClip();
  return true;
}

// ---- Clipping ----

void CDC::UpdateClip() {
  if (!surface_) {
    effectiveClip_ = gdi::Region();
    return;
  }
  gdi::Region clip(surface_->Bounds());
  for (const auto* part : {&deviceClip_, &state_.clip}) {
    // An unset clip sets no limit, whereas a set but empty region lets nothing through.
    if (!*part) continue;
    gdi::Region r = **part;
    // Offset first, then scale, in the same order as ToSurface: a clip from 0 to 10 with origin 5
    // at scale 2 covers 10 to 30.
    r.Offset(surfaceOrigin_.x, surfaceOrigin_.y);
    clip = clip.Intersect(scale_ == 1 ? r : r.Scaled(scale_));
  }
  effectiveClip_ = std::move(clip);
}

static int KindOf(const gdi::Region& r) {
  if (r.Empty()) return NULLREGION;
  return r.IsRectangle() ? SIMPLEREGION : COMPLEXREGION;
}

// The region is taken as device coordinates, without the translation that the rectangle versions
// below apply. Passing null lifts only this clip; the device clip still holds. The returned kind
// describes the combined area, not the region passed in.
int CDC::SelectClipRgn(CRgn* region) {
  if (region && !region->IsCreated()) return RGN_ERROR;
  if (region) {
    state_.clip = region->Region();
  } else {
    state_.clip.reset();
  }
  UpdateClip();
  return KindOf(effectiveClip_);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
  CRect r(left, top, right, bottom);
  // Translated with the origins in force now, so moving them later does not move the clip.
  LPtoDP(&r);
  gdi::Region rect(r);
  state_.clip = state_.clip ? state_.clip->Intersect(rect) : rect;
  UpdateClip();
  return KindOf(effectiveClip_);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
  CRect r(left, top, right, bottom);
  LPtoDP(&r);
  if (!state_.clip) {
    // Without a selected clip everything on the surface is allowed.
    CRect all = surface_ ? surface_->LogicalBounds() : CRect();
    // The surface bounds expressed in device coordinates: a surface 300 wide with origin 100 runs
    // from -100 to 200. Subtracting needs such a starting region, since an unset clip has no area
    // to cut from.
    all.OffsetRect(-surfaceOrigin_.x, -surfaceOrigin_.y);
    state_.clip = gdi::Region(all);
  }
  state_.clip = state_.clip->Subtract(gdi::Region(r));
  UpdateClip();
  return KindOf(effectiveClip_);
}

int CDC::GetClipBox(LPRECT box) const {
  CRect b = effectiveClip_.Bounds();
  if (scale_ > 1 && !b.IsRectEmpty()) {
    // Every logical pixel that has a pixel left to draw on.
    auto down = [s = scale_](int v) { return v >= 0 ? v / s : -((-v + s - 1) / s); };
    // Left and top round down, right and bottom round up, by negating before and after. At scale
    // 2, surface columns 3 to 5 give logical 1 to 3. The lambda handles negative values separately
    // because integer division rounds toward zero.
    b = CRect(down(b.left), down(b.top), -down(-b.right), -down(-b.bottom));
  }
  b.OffsetRect(-surfaceOrigin_.x, -surfaceOrigin_.y);
  DPtoLP(&b);
  if (box) *box = b;
  return KindOf(effectiveClip_);
}

bool CDC::PtVisible(int x, int y) const {
  CPoint p = ToSurface(x, y);
  return effectiveClip_.Contains(p);
}

// ---- Filling and lines ----

void CDC::FillSurfaceRect(const CRect& area, COLORREF color) {
  if (!surface_ || area.IsRectEmpty()) return;
  const gdi::Pixel p = gdi::PixelForDepth(color, surface_->Depth());
  for (const CRect& c : effectiveClip_.Rects()) {
    CRect r;
    if (!r.IntersectRect(area, c)) continue;
    for (int y = r.top; y < r.bottom; ++y) std::fill_n(surface_->Row(y) + r.left, r.Width(), p);
  }
}

void CDC::InvertSurfaceRect(const CRect& area) {
  if (!surface_ || area.IsRectEmpty()) return;
  const gdi::Pixel mask = 0x00FFFFFFu;
  for (const CRect& c : effectiveClip_.Rects()) {
    CRect r;
    if (!r.IntersectRect(area, c)) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      gdi::Pixel* row = surface_->Row(y);
      for (int x = r.left; x < r.right; ++x) row[x] ^= mask;
    }
  }
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  // Set even when the rectangle is null or clipped away. The colour also matters to later blits,
  // which use it when converting between monochrome and colour.
  state_.bkColor = color;
  if (rect) FillSurfaceRect(ToSurface(*rect), color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  CRect r(x, y, x + cx, y + cy);
  FillSolidRect(&r, color);
}

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
  if (!rect || !brush || !brush->IsCreated() || brush->IsHollow()) return;
  FillSurfaceRect(ToSurface(*rect), brush->Color());
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
  if (!rect || !brush || !brush->IsCreated() || brush->IsHollow() || rect->IsRectEmpty()) return;
  const CRect r = ToSurface(*rect);
  const COLORREF c = brush->Color();
  const int t = scale_;  // one logical pixel
  FillSurfaceRect(CRect(r.left, r.top, r.right, r.top + t), c);
  FillSurfaceRect(CRect(r.left, r.bottom - t, r.right, r.bottom), c);
  // The sides leave out the corner blocks already covered by top and bottom. A 10 x 10 frame at
  // scale 2 is 20 pixels high, and its sides run from 2 to 18.
  FillSurfaceRect(CRect(r.left, r.top + t, r.left + t, r.bottom - t), c);
  FillSurfaceRect(CRect(r.right - t, r.top + t, r.right, r.bottom - t), c);
}

bool CDC::Rectangle(int left, int top, int right, int bottom) {
  CRect r(left, top, right, bottom);
  // Swapped corners are accepted; an empty rectangle draws nothing and still counts as success.
  r.NormalizeRect();
  if (r.IsRectEmpty()) return true;
  const CRect s = ToSurface(r);
  const int t = scale_;  // one logical pixel
  const bool pen = state_.penValue.Style() != PS_NULL;
  if (!state_.brushValue.IsHollow()) {
    CRect inner = s;
    // The interior stops short of the outline, so 0 to 10 at scale 1 fills 1 to 9. With a null pen
    // there is no outline and the fill takes the whole rectangle.
    if (pen) inner.DeflateRect(t, t);
    FillSurfaceRect(inner, state_.brushValue.Color());
  }
  if (pen) {
    const COLORREF c = state_.penValue.Color();
    FillSurfaceRect(CRect(s.left, s.top, s.right, s.top + t), c);
    FillSurfaceRect(CRect(s.left, s.bottom - t, s.right, s.bottom), c);
    FillSurfaceRect(CRect(s.left, s.top + t, s.left + t, s.bottom - t), c);
    FillSurfaceRect(CRect(s.right - t, s.top + t, s.right, s.bottom - t), c);
  }
  return true;
}

// The position is kept in logical coordinates and translated only by LineTo, so changing an origin
// in between shifts the start of the line too.
CPoint CDC::MoveTo(int x, int y) { return std::exchange(state_.penPos, CPoint(x, y)); }

bool CDC::LineTo(int x, int y) {
  const CPoint from = state_.penPos;
  // The position moves even when nothing can be drawn, so a chain of LineTo calls stays connected
  // whatever the pen.
  state_.penPos = {x, y};
  if (!surface_ || state_.penValue.Style() == PS_NULL) return true;
  const COLORREF color = state_.penValue.Color();
  // Walked in logical pixels, each one a block of scale x scale pixels.
  const int t = scale_;
  const CPoint a = ToSurface(from.x, from.y);
  const CPoint b = ToSurface(x, y);
  if (a.y == b.y) {
    // Horizontal and vertical lines are the common case; fill them as one-pixel rectangles.
    FillSurfaceRect(a.x <= b.x ? CRect(a.x, a.y, b.x, a.y + t) : CRect(b.x + t, a.y, a.x + t, a.y + t), color);
    return true;
  }
  if (a.x == b.x) {
    FillSurfaceRect(a.y <= b.y ? CRect(a.x, a.y, a.x + t, b.y) : CRect(a.x, b.y + t, a.x + t, a.y + t), color);
    return true;
  }
  // Bresenham, last point excluded.
  const gdi::Pixel p = gdi::PixelForDepth(color, surface_->Depth());
  // The division is exact, since ToSurface multiplied by the same scale.
  const CPoint la(a.x / t, a.y / t), lb(b.x / t, b.y / t);
  int dx = std::abs(lb.x - la.x), sx = la.x < lb.x ? 1 : -1;
  int dy = -std::abs(lb.y - la.y), sy = la.y < lb.y ? 1 : -1;
  // err weighs the steps owed in x against those in y. From (0, 0) to (4, 2), dx is 4, dy is -2
  // and err starts at 2; the loop draws (0, 0), (1, 1), (2, 1) and (3, 2), then stops at the end
  // point.
  int err = dx + dy;
  int cx = la.x, cy = la.y;
  while (cx != lb.x || cy != lb.y) {
    if (t == 1) {
      if (effectiveClip_.Contains(cx, cy)) surface_->At(cx, cy) = p;
    } else {
      FillSurfaceRect(CRect(cx * t, cy * t, cx * t + t, cy * t + t), color);
    }
    // Taken once before either test, because both must judge the same error; the first branch
    // already changes err.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      cx += sx;
    }
    if (e2 <= dx) {
      err += dx;
      cy += sy;
    }
  }
  return true;
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
  if (!rect) return;
  Draw3dRect(rect->left, rect->top, rect->Width(), rect->Height(), topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  // Top and left edges in the first colour, bottom and right in the second; the right edge
  // owns the top-right pixel and the bottom edge the bottom-left one.
  const CRect r = ToSurface(CRect(x, y, x + cx, y + cy));
  if (r.IsRectEmpty()) return;
  const int t = scale_;  // one logical pixel
  FillSurfaceRect(CRect(r.left, r.top, r.right - t, r.top + t), topLeft);
  FillSurfaceRect(CRect(r.left, r.top, r.left + t, r.bottom - t), topLeft);
  // Drawn after the first colour, so where edges coincide, as in a rectangle one pixel wide, the
  // second colour wins.
  FillSurfaceRect(CRect(r.right - t, r.top, r.right, r.bottom), bottomRight);
  FillSurfaceRect(CRect(r.left, r.bottom - t, r.right, r.bottom), bottomRight);
}

void CDC::DrawFocusRect(LPCRECT rect) {
  if (!rect || !surface_ || rect->IsRectEmpty()) return;
  const int t = scale_;
  const CRect d = ToSurface(*rect);
  const CRect r(d.left / t, d.top / t, d.right / t, d.bottom / t);
  // Every other logical pixel along the frame, phase fixed by the surface position so that
  // the pattern of a second call matches the first exactly.
  auto invert = [&](int x, int y) {
    if (((x + y) & 1) != 0) return;
    for (int py = y * t; py < y * t + t; ++py) {
      for (int px = x * t; px < x * t + t; ++px) {
        // Flipping only the three colour bytes leaves alpha alone, and flipping them again gives
        // back the same pixel.
        if (effectiveClip_.Contains(px, py)) surface_->At(px, py) ^= 0x00FFFFFFu;
      }
    }
  };
  for (int x = r.left; x < r.right; ++x) {
    invert(x, r.top);
    // In a frame one pixel high, the bottom row is the top row, and inverting it twice would erase
    // it. The columns below skip the corners and test the width for the same reason.
    if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    invert(r.left, y);
    if (r.right - 1 > r.left) invert(r.right - 1, y);
  }
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  const CPoint p = ToSurface(x, y);
  // Only the first pixel of the logical pixel's block is tested; at a larger scale FillSurfaceRect
  // clips the rest of the block.
  if (!surface_ || !effectiveClip_.Contains(p)) return CLR_INVALID;
  const gdi::Pixel px = gdi::PixelForDepth(color, surface_->Depth());
  if (scale_ == 1) {
    surface_->At(p.x, p.y) = px;
  } else {
    FillSurfaceRect(CRect(p.x, p.y, p.x + scale_, p.y + scale_), color);
  }
  // Reports the colour after conversion to the surface's depth, which can differ from the one
  // asked for.
  return gdi::ColorFromPixel(px);
}

COLORREF CDC::GetPixel(int x, int y) const {
  const CPoint p = ToSurface(x, y);
  if (!surface_ || !effectiveClip_.Contains(p)) return CLR_INVALID;
  // The conversion drops alpha, so the top byte is zero and a white pixel, 0x00FFFFFF, cannot be
  // mistaken for CLR_INVALID.
  return gdi::ColorFromPixel(surface_->At(p.x, p.y));
}

// ---- Blits ----

bool CDC::PatBlt(int x, int y, int width, int height, std::uint32_t rop) {
  if (!surface_) return false;
  CRect r(x, y, x + width, y + height);
  // Negative sizes extend to the left or upwards: x 10 with width -4 covers 6 to 10. BitBlt and
  // StretchBlt refuse them instead.
  r.NormalizeRect();
  gdi::BlitColors colors;
  colors.pattern = state_.brushValue.Color();
  if (rop == PATCOPY && state_.brushValue.IsHollow()) return true;
  return gdi::RasterBlit(*surface_, ToSurface(r), nullptr, CRect(), static_cast<std::uint8_t>(rop), colors,
                         effectiveClip_.Rects());
}

bool CDC::BlitFrom(const CRect& dst, const CDC* source, const CRect& src, std::uint32_t rop) {
  // The range is checked before the code is narrowed to a byte, as a larger value would otherwise
  // turn into some other operation.
  if (!surface_ || rop > 0xFF) return false;
  gdi::BlitColors colors;
  colors.destText = state_.textColor;
  colors.destBk = state_.bkColor;
  colors.pattern = state_.brushValue.Color();
  const gdi::Surface* sourceSurface = nullptr;
  CRect sourceRect;
  if (source) {
    if (!source->surface_) return false;
    sourceSurface = source->surface_.get();
    // The source context applies its own origins and scale. Ten logical pixels are 10 surface
    // pixels at scale 1 but 20 at scale 2, so even a BitBlt between different scales ends up
    // stretching.
    sourceRect = source->ToSurface(src);
    colors.sourceBk = source->state_.bkColor;
  }
  return gdi::RasterBlit(*surface_, ToSurface(dst), sourceSurface, sourceRect, static_cast<std::uint8_t>(rop), colors,
                         effectiveClip_.Rects());
}

bool CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, std::uint32_t rop) {
  if (width < 0 || height < 0) return false;
  return BlitFrom(CRect(x, y, x + width, y + height), source, CRect(xSrc, ySrc, xSrc + width, ySrc + height), rop);
}

bool CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int widthSrc, int heightSrc,
                     std::uint32_t rop) {
  if (width < 0 || height < 0 || widthSrc < 0 || heightSrc < 0) return false;
  // An empty source has no pixel to sample, so the call succeeds only if the destination is empty
  // as well. Without a source context the source size plays no part here.
  if (source && (widthSrc == 0 || heightSrc == 0)) return width == 0 || height == 0;
  return BlitFrom(CRect(x, y, x + width, y + height), source, CRect(xSrc, ySrc, xSrc + widthSrc, ySrc + heightSrc),
                  rop);
}

bool CDC::AlphaBlend(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int widthSrc, int heightSrc,
                     BLENDFUNCTION blend) {
  if (!surface_ || !source || !source->surface_) return false;
  if (width < 0 || height < 0 || widthSrc < 0 || heightSrc < 0) return false;
  const CRect src = source->ToSurface(CRect(xSrc, ySrc, xSrc + widthSrc, ySrc + heightSrc));
  CRect inside;
  // Unlike the raster blits, which skip pixels outside the source, this refuses the whole call:
  // columns 90 to 110 of a source 100 wide fail. It runs before the test for an empty destination,
  // so a bad source rectangle is reported even when nothing would be drawn.
  if (!src.IsRectEmpty() && (!inside.IntersectRect(src, source->surface_->Bounds()) || inside != src)) return false;
  if (width == 0 || height == 0 || src.IsRectEmpty()) return true;
  gdi::AlphaBlendBlit(*surface_, ToSurface(CRect(x, y, x + width, y + height)), *source->surface_, src,
                      blend.SourceConstantAlpha, (blend.AlphaFormat & AC_SRC_ALPHA) != 0, effectiveClip_.Rects());
  return true;
}
