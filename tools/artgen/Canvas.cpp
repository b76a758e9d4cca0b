/*
 * Draws anti-aliased pictures in memory from shapes and paints, both plain functions of a logical
 * position. A shape returns the signed distance to its edge, negative inside, so shapes combine by
 * simple arithmetic; a paint returns the colour at a point. The canvas evaluates both at its
 * pixels' centres and blends the results into a float buffer with premultiplied alpha. Callers
 * mostly give logical coordinates, while the buffer loops run over scaled pixels. The finished
 * buffer is turned into an 8-bit surface by one of the two export methods.
 */
#include "tools/artgen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/ProgramScale.h"

namespace artgen {

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  // The projection is clamped to the segment, so points beyond an end measure to that end: from
  // (13, 4) to the segment (0, 0)-(10, 0), t is 1 and the distance 5. A segment of no length
  // counts as a point.
  const float t = len2 > 0 ? Clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0.0f;
  const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

Rgba Mix(Rgba x, Rgba y, float t) {
  // Clamping keeps gradients flat in their end colours outside their span.
  t = Clamp01(t);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

Paint Solid(Rgba c) {
  return [c](float, float) { return c; };
}

Paint Vertical(Rgba top, Rgba bottom, float y0, float y1) {
  // The span counts as at least 1, which avoids a division by zero when y0 equals y1.
  return [=](float, float y) { return Mix(top, bottom, (y - y0) / std::max(1.0f, y1 - y0)); };
}

Paint Horizontal(Rgba left, Rgba right, float x0, float x1) {
  return [=](float x, float) { return Mix(left, right, (x - x0) / std::max(1.0f, x1 - x0)); };
}

Paint Radial(Rgba inner, Rgba outer, float cx, float cy, float radius) {
  return [=](float x, float y) { return Mix(inner, outer, std::hypot(x - cx, y - cy) / radius); };
}

Shape RoundRect(float left, float top, float right, float bottom, float radius) {
  const float cx = (left + right) / 2, cy = (top + bottom) / 2;
  // Half sizes of the inner box left when the radius is taken off each side. For (0, 0, 10, 10)
  // with radius 2 they are 3; the point (10, 5) then has qx 2 and qy -3, giving 2 - 2 = 0, on the
  // edge.
  const float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
  return [=](float x, float y) {
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

Shape Circle(float cx, float cy, float radius) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
  // Distance scaled by the gradient length of the implicit function: good near the edge.
  return [=](float x, float y) {
    const float nx = (x - cx) / rx, ny = (y - cy) / ry;
    const float k = std::sqrt(nx * nx + ny * ny);
    const float gx = nx / rx, gy = ny / ry;
    const float g = std::sqrt(gx * gx + gy * gy);
    // At the centre the gradient is zero, so the shorter half axis stands in as the depth.
    return g > 0 ? (k - 1) * k / g : -std::min(rx, ry);
  };
}

Shape Capsule(float x0, float y0, float x1, float y1, float width) {
  // The width is the full thickness; the round ends reach half of it past both end points.
  return [=](float x, float y) { return SegmentDistance(x, y, x0, y0, x1, y1) - width / 2; };
}

Shape PolygonF(std::vector<std::pair<float, float>> points) {
  return [points = std::move(points)](float x, float y) {
    float best = 1e9f;
    bool inside = false;
    const std::size_t n = points.size();
    // j trails i by one and starts at the last point, which closes the polygon. Without points the
    // loop doesn't run and everything is far outside.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const auto [ax, ay] = points[i];
      const auto [bx, by] = points[j];
      best = std::min(best, SegmentDistance(x, y, ax, ay, bx, by));
      // Even-odd rule: each edge crossed by a ray to the right flips the side. The first test also
      // rules out horizontal edges, so by - ay is never zero here.
      if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax) inside = !inside;
    }
    return inside ? -best : best;
  };
}

Shape Polygon(std::vector<CPoint> points) {
  std::vector<std::pair<float, float>> f;
  for (CPoint p : points) f.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
  return PolygonF(std::move(f));
}

Shape Outline(Shape s, float width, float inset) {
  // The band lies inward of the edge: width 2 and inset 1 cover the distances from -3 to -1.
  return [=](float x, float y) { return std::fabs(s(x, y) + inset + width / 2) - width / 2; };
}

Shape Union(Shape a, Shape b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape Intersect(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Shape Subtract(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Shape Offset(Shape s, float dx, float dy) {
  // Sampling at the point moved back shifts the shape forward by (dx, dy).
  return [=](float x, float y) { return s(x - dx, y - dy); };
}

Shape Grow(Shape s, float amount) {
  return [=](float x, float y) { return s(x, y) - amount; };
}

// Sizes are logical; the buffer holds four floats for each scaled pixel and starts fully
// transparent.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      scale_(gdi::ProgramScale::Get()),
      pixelWidth_(width * scale_),
      pixelHeight_(height * scale_),
      limit_(0, 0, width, height),
      pixels_(static_cast<std::size_t>(pixelWidth_) * pixelHeight_ * 4, 0.0f) {}

// The drawing limit cut to the canvas, in scaled pixels. Fill and Glow keep to it; the other
// drawing methods don't consult it.
CRect Canvas::Area() const {
  CRect r;
  r.IntersectRect(limit_, CRect(0, 0, width_, height_));
  return {r.left * scale_, r.top * scale_, r.right * scale_, r.bottom * scale_};
}

void Canvas::Clear(Rgba c) {
  for (int y = 0; y < pixelHeight_; ++y) {
    for (int x = 0; x < pixelWidth_; ++x) Put(x, y, c);
  }
}

// Source-over blending. Colour channels come in as 0..255 and are stored as 0..1 times alpha, so
// the same formula serves colour and alpha. Points off the canvas are dropped, which lets callers
// skip their own check.
void Canvas::Blend(int x, int y, Rgba c, float coverage) {
  if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) return;
  const float a = Clamp01(c.a * coverage);
  if (a <= 0) return;
  float* p = &pixels_[(static_cast<std::size_t>(y) * pixelWidth_ + x) * 4];
  const float keep = 1 - a;
  p[0] = c.r / 255 * a + p[0] * keep;
  p[1] = c.g / 255 * a + p[1] * keep;
  p[2] = c.b / 255 * a + p[2] * keep;
  p[3] = a + p[3] * keep;
}

void Canvas::Fill(const Shape& shape, const Paint& paint, float softness) {
  const CRect r = Area();
  // Distances are logical; the edge is anti-aliased over one of the canvas's pixels.
  const float perPixel = static_cast<float>(scale_) / softness;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const float cx = Centre(x), cy = Centre(y);
      const float d = shape(cx, cy);
      // An edge through the pixel's centre gives half coverage. At scale 2 and softness 1,
      // coverage falls from 1 at d = -0.25 to 0 at d = 0.25; a larger softness widens that ramp.
      const float coverage = Clamp01(0.5f - d * perPixel);
      if (coverage > 0) Blend(x, y, paint(cx, cy), coverage);
    }
  }
}

void Canvas::Glow(const Shape& shape, Rgba c, float radius) {
  const CRect r = Area();
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const float d = shape(Centre(x), Centre(y));
      // Only the outside is lit, so the shape's own area keeps its pixels. The squared falloff
      // leaves a quarter of the strength at half the radius.
      if (d <= 0 || d >= radius) continue;
      const float t = 1 - d / radius;
      Blend(x, y, c, t * t);
    }
  }
}

void Canvas::Shade(const Paint& paint, const CRect& area) {
  CRect r;
  if (!r.IntersectRect(area, CRect(0, 0, width_, height_))) return;
  for (int y = r.top * scale_; y < r.bottom * scale_; ++y) {
    for (int x = r.left * scale_; x < r.right * scale_; ++x) Blend(x, y, paint(Centre(x), Centre(y)), 1.0f);
  }
}

void Canvas::Text(std::string_view text, const CRect& rect, const TextStyle& style, const Paint& paint) {
  // The drawing layer renders white text on black; its red channel is the coverage. At a
  // larger scale it draws the glyphs of the font at that size.
  auto mask = gdi::Surface::CreateScaled(width_, height_, scale_, 32);
  CDC dc;
  dc.BindSurface(mask);
  LOGFONT description;
  // Tenths of a point, so 90 means 9 points; a negative height asks for the character height
  // rather than the cell height.
  description.lfHeight = -gdi::FontEngine::PointsToPixels(style.pointTenths / 10.0);
  description.lfWeight = style.weight;
  description.lfFaceName = style.family;
  CFont font;
  // Without a font nothing is drawn.
  if (!font.CreateFontIndirect(&description)) return;
  dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 255));
  CRect box = rect;
  // DT_NOPREFIX draws an ampersand as itself instead of underlining the next letter.
  dc.DrawText(text, &box, style.format | DT_NOPREFIX);
  for (int y = 0; y < pixelHeight_; ++y) {
    for (int x = 0; x < pixelWidth_; ++x) {
      const int coverage = gdi::PixelR(mask->At(x, y));
      if (coverage > 0) Blend(x, y, paint(Centre(x), Centre(y)), coverage / 255.0f);
    }
  }
}

void Canvas::OutlinedText(std::string_view text, const CRect& rect, const TextStyle& style, Rgba c, Rgba outline) {
  static constexpr int kRing[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
  // Eight copies, each one logical unit away, build the outline. Where two overlap, 60% strength
  // adds up to 84%. The text itself comes last to cover their middle.
  for (const auto& d : kRing) {
    CRect r = rect;
    r.OffsetRect(d[0], d[1]);
    Text(text, r, style, WithAlpha(outline, outline.a * 0.6f));
  }
  Text(text, rect, style, c);
}

void Canvas::Draw(const Canvas& other, int x0, int y0) {
  // Both at the program's scale: pixel for pixel.
  x0 *= scale_;
  y0 *= scale_;
  for (int y = 0; y < other.pixelHeight_; ++y) {
    for (int x = 0; x < other.pixelWidth_; ++x) {
      const int tx = x + x0, ty = y + y0;
      if (tx < 0 || ty < 0 || tx >= pixelWidth_ || ty >= pixelHeight_) continue;
      const float* s = &other.pixels_[(static_cast<std::size_t>(y) * other.pixelWidth_ + x) * 4];
      float* d = &pixels_[(static_cast<std::size_t>(ty) * pixelWidth_ + tx) * 4];
      const float keep = 1 - s[3];
      // The source is already premultiplied, so it is added as it is; multiplying by its alpha
      // again would darken soft edges.
      for (int i = 0; i < 4; ++i) d[i] = s[i] + d[i] * keep;
    }
  }
}

// Replaces the pixel without blending or a bounds check; x and y are scaled pixels inside the
// buffer.
void Canvas::Put(int x, int y, Rgba c) {
  float* p = &pixels_[(static_cast<std::size_t>(y) * pixelWidth_ + x) * 4];
  p[0] = c.r / 255 * c.a;
  p[1] = c.g / 255 * c.a;
  p[2] = c.b / 255 * c.a;
  p[3] = c.a;
}

Rgba Canvas::Get(int x, int y) const {
  const float* p = &pixels_[(static_cast<std::size_t>(y) * pixelWidth_ + x) * 4];
  // Undoing the premultiplication would divide by zero here; a fully transparent pixel has no
  // colour left to recover.
  if (p[3] <= 0) return {0, 0, 0, 0};
  return {p[0] / p[3] * 255, p[1] / p[3] * 255, p[2] / p[3] * 255, p[3]};
}

// Sets the whole block of a logical pixel: at scale 2, (3, 1) covers columns 6-7 and rows 2-3.
void Canvas::SetPixel(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  for (int py = y * scale_; py < (y + 1) * scale_; ++py) {
    for (int px = x * scale_; px < (x + 1) * scale_; ++px) Put(px, py, c);
  }
}

// Reads the top left pixel of the block, which stands for all of it only where the block is
// uniform. The position must be on the canvas.
Rgba Canvas::GetPixel(int x, int y) const { return Get(x * scale_, y * scale_); }

namespace {
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); }
}  // namespace

gdi::Surface Canvas::ToRgba() const {
  gdi::Surface out(pixelWidth_, pixelHeight_, 32);
  out.SetScale(scale_);
  for (int y = 0; y < pixelHeight_; ++y) {
    for (int x = 0; x < pixelWidth_; ++x) {
      const Rgba c = Get(x, y);
      const std::uint8_t a = Byte(c.a * 255);
      // Straight alpha, as Get returns it; an alpha that rounds to 0 clears the colour bytes too.
      out.At(x, y) = a == 0 ? 0 : gdi::MakePixel(Byte(c.b), Byte(c.g), Byte(c.r), a);
    }
  }
  return out;
}

gdi::Surface Canvas::ToRgb() const {
  gdi::Surface out(pixelWidth_, pixelHeight_, 24);
  out.SetScale(scale_);
  for (int y = 0; y < pixelHeight_; ++y) {
    for (int x = 0; x < pixelWidth_; ++x) {
      const float* p = &pixels_[(static_cast<std::size_t>(y) * pixelWidth_ + x) * 4];
      // The premultiplied values are written directly, which equals laying the picture over black:
      // white at half alpha becomes 128.
      out.At(x, y) = gdi::MakePixel(Byte(p[2] * 255), Byte(p[1] * 255), Byte(p[0] * 255), 0);
    }
  }
  return out;
}

// The area is logical and the surface is read at the program's scale, so it must have been made at
// that scale. Its alpha is not carried over.
Canvas Canvas::FromSurface(const gdi::Surface& surface, const CRect& area) {
  Canvas c(area.Width(), area.Height());
  const int s = c.scale_;
  for (int y = 0; y < c.pixelHeight_; ++y) {
    for (int x = 0; x < c.pixelWidth_; ++x) {
      const gdi::Pixel p = surface.At(area.left * s + x, area.top * s + y);
      c.Put(x, y, Colour(gdi::PixelR(p), gdi::PixelG(p), gdi::PixelB(p)));
    }
  }
  return c;
}

}  // namespace artgen
