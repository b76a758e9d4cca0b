#pragma once
// How many of the display's pixels, across and down, one logical pixel of the window layer
// takes: 1, or 2 on a screen the desktop scales by 2. Programs lay out, hit-test and script
// in logical pixels whatever the scale; their windows' surfaces hold the display's pixels
// (Surface.h), and a backend whose display counts its own pixels converts at its edge with
// DisplayScale.
//
// The rule, one for every program and backend: the program's own request (its --scale) when
// it makes one; else GDK_SCALE; else the Xft.dpi resource over 96, the two ways desktops tell
// X programs their scale; each rounded to the nearest whole scale (a half rounds up, so 150 %
// draws at 2) and kept within 1..2. Nothing said, or nothing a number: 1.

#include <optional>
#include <string>

#include "platform/gdi/Geometry.h"
#include "platform/gdi/Region.h"

namespace ui {

struct ScaleHints {
  std::optional<int> requested;         // the program's choice
  std::optional<std::string> gdkScale;  // the GDK_SCALE environment variable, as set
  std::optional<double> xftDpi;         // the Xft.dpi resource of the display
};

int ChooseScale(const ScaleHints& hints);
// The scale of a program's request alone (a backend without a display to ask).
int RequestedScale(int requested);

class DisplayScale {
public:
  explicit DisplayScale(int factor = 1) : factor_(factor < 1 ? 1 : factor) {}
  int Factor() const { return factor_; }

  // Logical to the display: a point becomes the first pixel of its logical pixel.
  CPoint ToDevice(CPoint p) const { return {p.x * factor_, p.y * factor_}; }
  CSize ToDevice(CSize s) const { return {s.cx * factor_, s.cy * factor_}; }
  CRect ToDevice(const CRect& r) const { return {ToDevice(r.TopLeft()), ToDevice(r.Size())}; }
  gdi::Region ToDevice(const gdi::Region& r) const { return factor_ == 1 ? r : r.Scaled(factor_); }

  // The display to logical: a pixel belongs to the logical pixel it lies in; a size or an
  // area covers every logical pixel it touches.
  CPoint ToLogical(CPoint p) const { return {Down(p.x), Down(p.y)}; }
  CSize ToLogical(CSize s) const { return {Up(s.cx), Up(s.cy)}; }
  CRect ToLogical(const CRect& r) const { return {Down(r.left), Down(r.top), Up(r.right), Up(r.bottom)}; }

private:
  int Down(int v) const { return v >= 0 ? v / factor_ : -((-v + factor_ - 1) / factor_); }
  int Up(int v) const { return -Down(-v); }

  int factor_;
};

}  // namespace ui
