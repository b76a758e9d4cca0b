// The mouse seen from above, laid out so that the key page's numbered markers fall on its
// buttons: left (1), right (2), wheel (3), the two side buttons on the left flank (4, 5)
// and the CPI button behind the wheel (6).
#include <cmath>

#include "tools/artgen/Artwork.h"

namespace artgen {

using namespace theme;

namespace {

constexpr float kCentre = 112;

// Half the body width along its length, through these points, smoothed.
constexpr float kProfile[][2] = {{14, 0},   {18, 30},  {28, 52},  {46, 68},  {80, 76},  {125, 72}, {160, 75},
                                 {205, 85}, {245, 87}, {280, 81}, {305, 66}, {322, 42}, {330, 18}, {332, 0}};
constexpr int kPoints = sizeof(kProfile) / sizeof(kProfile[0]);

float HalfWidth(float y) {
  if (y <= kProfile[0][0]) return 0;
  for (int i = 0; i + 1 < kPoints; ++i) {
    const float y0 = kProfile[i][0], y1 = kProfile[i + 1][0];
    if (y > y1) continue;
    // Catmull-Rom through the neighbouring points.
    const float p0 = kProfile[i > 0 ? i - 1 : i][1], p1 = kProfile[i][1], p2 = kProfile[i + 1][1];
    const float p3 = kProfile[i + 2 < kPoints ? i + 2 : i + 1][1];
    const float t = (y - y0) / (y1 - y0);
    return 0.5f * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                   (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
  }
  return 0;
}

Shape Body() {
  std::vector<std::pair<float, float>> points;
  for (float y = 14; y <= 332; y += 2) points.emplace_back(kCentre + HalfWidth(y), y);
  for (float y = 332; y >= 14; y -= 2) points.emplace_back(kCentre - HalfWidth(y), y);
  return PolygonF(std::move(points));
}

// A polyline of capsules along y = f(x).
template <typename F>
Shape Curve(float x0, float x1, float width, F f) {
  Shape s = Capsule(x0, f(x0), x0, f(x0), width);
  for (float x = x0; x < x1; x += 4) s = Union(s, Capsule(x, f(x), std::min(x + 4, x1), f(std::min(x + 4, x1)), width));
  return s;
}

// A strip that follows one flank of the body, `inset` pixels inside it.
Shape Flank(int side, float y0, float y1, float inset, float width) {
  Shape s = Capsule(0, -100, 0, -100, width);
  for (float y = y0; y < y1; y += 4) {
    const float ya = y, yb = std::min(y + 4, y1);
    const float xa = kCentre + side * (HalfWidth(ya) - inset), xb = kCentre + side * (HalfWidth(yb) - inset);
    s = Union(s, Capsule(xa, ya, xb, yb, width));
  }
  return s;
}

}  // namespace

Canvas PaintMouse() {
  Canvas c(220, 340);
  const Shape body = Body();

  c.Glow(Offset(body, 3, 5), WithAlpha(Colour(0, 0, 0), 0.7f), 9);
  c.Fill(body, Vertical(Colour(46, 48, 55), Colour(16, 17, 20), 14, 332));
  // The palm: a soft light from the upper left.
  c.Fill(body, Radial(WithAlpha(Colour(255, 255, 255), 0.09f), WithAlpha(Colour(255, 255, 255), 0), 80, 210, 90));

  // The two main buttons, a shade lighter, ending in a curved seam.
  auto seam = [](float x) { return 156 + ((x - kCentre) / 80) * ((x - kCentre) / 80) * 16; };
  const Shape buttons =
      Intersect(body, PolygonF({{0, 0}, {220, 0}, {220, 174}, {160, 162}, {112, 156}, {64, 162}, {0, 174}}));
  c.Fill(buttons, Vertical(Colour(70, 73, 82), Colour(38, 40, 46), 14, 160));
  c.Fill(Intersect(body, Curve(20, 204, 2.2f, seam)), Colour(6, 6, 8));
  c.Fill(Intersect(body, Curve(20, 204, 1, [&](float x) { return seam(x) + 2; })),
         WithAlpha(Colour(160, 164, 175), 0.35f));
  // The split between left and right, in front of and behind the wheel.
  c.Fill(Capsule(kCentre, 16, kCentre, 54, 2), Colour(6, 6, 8));
  c.Fill(Capsule(kCentre, 114, kCentre, 122, 2), Colour(6, 6, 8));
  c.Fill(Capsule(kCentre, 148, kCentre, 156, 2), Colour(6, 6, 8));

  // Red trims along both flanks: the light strips.
  for (int side : {-1, 1}) {
    const Shape strip = Intersect(body, Flank(side, 175, 300, 7, 2.6f));
    c.Glow(strip, WithAlpha(kRed, 0.45f), 7);
    c.Fill(strip, Vertical(kHotRed, kFrameRed, 175, 300));
  }

  // Wheel: a dark slot, a ribbed rubber ring with a red edge light.
  const Shape slot = RoundRect(102, 52, 122, 116, 8);
  c.Fill(slot, Colour(6, 6, 8));
  const Shape wheel = RoundRect(106, 57, 118, 111, 6);
  c.Glow(wheel, WithAlpha(kRed, 0.6f), 4);
  c.Fill(wheel, Horizontal(Colour(40, 42, 48), Colour(92, 96, 106), 106, 118));
  for (float y = 60; y < 110; y += 4) c.Fill(Intersect(wheel, Capsule(106, y, 118, y, 1.2f)), Colour(20, 21, 24));

  // CPI button behind the wheel.
  const Shape cpi = RoundRect(107, 124, 117, 147, 4);
  c.Fill(cpi, Vertical(Colour(220, 40, 30), Colour(120, 6, 6), 124, 147));
  c.Fill(Outline(cpi, 1), Colour(255, 150, 110));

  // Side buttons on the left flank, standing a little out of the body.
  for (const auto& [top, bottom] : {std::pair{130.0f, 160.0f}, std::pair{178.0f, 210.0f}}) {
    const float x = kCentre - HalfWidth((top + bottom) / 2);
    const Shape side = RoundRect(x - 5, top, x + 9, bottom, 5);
    c.Glow(side, WithAlpha(Colour(0, 0, 0), 0.5f), 3);
    c.Fill(side, Horizontal(Colour(150, 154, 166), Colour(70, 73, 82), x - 5, x + 9));
    c.Fill(Intersect(side, Capsule(x - 2, top + 4, x - 2, bottom - 4, 1.2f)), WithAlpha(Colour(255, 255, 255), 0.35f));
    c.Fill(Outline(side, 1.4f), kHotRed);
  }

  // The emblem on the palm, which lights up with the breathing light.
  PaintEmblem(c, kCentre, 252, 20);

  // Rim light: brighter on the left.
  c.Fill(Outline(body, 1.6f), Horizontal(Colour(170, 174, 186), Colour(60, 62, 70), 30, 200));
  return c;
}

}  // namespace artgen
