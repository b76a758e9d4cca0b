#pragma once
// A painting surface for the skin artwork: premultiplied RGBA pixels on a gdi::Surface,
// shapes given as signed distance functions (negative inside) so every edge is
// anti-aliased the same way, and text rendered by the drawing layer's fonts and used as
// coverage. Pictures are drawn at their final size; nothing is scaled afterwards.
//
// A canvas has the scale of the program drawing it (gdi::ProgramScale): the painters give
// every size, position and distance in the picture's logical pixels, and at scale 2 each
// shape is sampled at the centres of four times as many pixels, its edge anti-aliased over
// one of them, and text drawn at twice its point size. SetPixel paints a whole logical pixel.

#include <functional>
#include <string_view>
#include <vector>

#include "platform/gdi/Geometry.h"
#include "platform/gdi/Surface.h"

namespace artgen {

// A straight (not premultiplied) colour, channels 0..255, alpha 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};
constexpr Rgba Colour(int r, int g, int b, float a = 1.0f) {
  return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), a};
}
Rgba Mix(Rgba x, Rgba y, float t);
Rgba WithAlpha(Rgba c, float a);

// The colour of a shape at a pixel centre.
using Paint = std::function<Rgba(float x, float y)>;
Paint Solid(Rgba c);
// From `top` at y0 to `bottom` at y1, clamped outside.
Paint Vertical(Rgba top, Rgba bottom, float y0, float y1);
Paint Horizontal(Rgba left, Rgba right, float x0, float x1);
// From `inner` at the centre to `outer` at `radius`.
Paint Radial(Rgba inner, Rgba outer, float cx, float cy, float radius);

// Signed distance in pixels, negative inside.
using Shape = std::function<float(float x, float y)>;
Shape RoundRect(float left, float top, float right, float bottom, float radius);
Shape Circle(float cx, float cy, float radius);
Shape Ellipse(float cx, float cy, float rx, float ry);
// A segment of the given width with round ends.
Shape Capsule(float x0, float y0, float x1, float y1, float width);
// A closed polygon (even-odd); approximate distance, exact on the edges.
Shape Polygon(std::vector<CPoint> points);
Shape PolygonF(std::vector<std::pair<float, float>> points);
// A band of the given width centred on the outline of `s`, moved inwards by `inset`.
Shape Outline(Shape s, float width, float inset = 0);
Shape Union(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
Shape Offset(Shape s, float dx, float dy);
// Grows (positive) or shrinks the shape.
Shape Grow(Shape s, float amount);

struct TextStyle {
  const char* family = "AR PL UMing CN";
  int pointTenths = 100;
  int weight = 400;
  unsigned format = 0;  // DrawText format bits
};

class Canvas {
public:
  Canvas(int width, int height);

  // Logical pixels.
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Scale() const { return scale_; }

  void Clear(Rgba c);
  // Limits Fill and Glow to an area (the whole canvas by default), so that small shapes on a
  // large picture cost only their own pixels.
  void Limit(const CRect& area) { limit_ = area; }
  void Unlimit() { limit_ = CRect(0, 0, width_, height_); }
  // Source-over with anti-aliased coverage; `softness` widens the edge (for glows).
  void Fill(const Shape& shape, const Paint& paint, float softness = 1.0f);
  void Fill(const Shape& shape, Rgba c, float softness = 1.0f) { Fill(shape, Solid(c), softness); }
  // A glow: coverage falls off linearly over `radius` pixels outside the shape.
  void Glow(const Shape& shape, Rgba c, float radius);
  // Fills every pixel by a function (backgrounds, textures), source-over.
  void Shade(const Paint& paint, const CRect& area);
  void Text(std::string_view text, const CRect& rect, const TextStyle& style, const Paint& paint);
  void Text(std::string_view text, const CRect& rect, const TextStyle& style, Rgba c) {
    Text(text, rect, style, Solid(c));
  }
  // Text with a one-pixel dark outline so it reads on any background.
  void OutlinedText(std::string_view text, const CRect& rect, const TextStyle& style, Rgba c, Rgba outline);
  // Pastes another canvas at (x, y), source-over.
  void Draw(const Canvas& other, int x, int y);

  void SetPixel(int x, int y, Rgba c);
  Rgba GetPixel(int x, int y) const;

  // Straight RGBA (32 bits, alpha meaningful) for a PNG with alpha, at the canvas's scale.
  gdi::Surface ToRgba() const;
  // Opaque colour over black (24 bits) for bitmaps and palette pictures, at the canvas's scale.
  gdi::Surface ToRgb() const;
  // The pixels of a region (logical) of an opaque surface of the program's scale as a new canvas.
  static Canvas FromSurface(const gdi::Surface& surface, const CRect& area);

private:
  // x and y are the canvas's own pixels from here on.
  void Blend(int x, int y, Rgba c, float coverage);
  void Put(int x, int y, Rgba c);
  Rgba Get(int x, int y) const;
  // The centre of a pixel in logical coordinates.
  float Centre(int v) const { return (v + 0.5f) / static_cast<float>(scale_); }

  // The pixels of the limited area.
  CRect Area() const;

  int width_;
  int height_;
  int scale_;
  int pixelWidth_;
  int pixelHeight_;
  CRect limit_;
  std::vector<float> pixels_;  // premultiplied r, g, b, a per pixel, 0..1
};

}  // namespace artgen
