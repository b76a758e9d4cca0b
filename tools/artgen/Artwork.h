#pragma once
// The painters of the skin. The main window background is drawn first: the status pictures
// have no transparency, so they carry the background pixels of the place they are shown at.

#include <memory>

#include "platform/gdi/Surface.h"
#include "tools/artgen/Canvas.h"
#include "tools/artgen/Catalogue.h"

namespace res {
struct SkinText;
}

namespace artgen {

// Colours shared by every picture.
namespace theme {
constexpr Rgba kFrameRed = Colour(132, 2, 2);
constexpr Rgba kRed = Colour(225, 28, 24);
constexpr Rgba kHotRed = Colour(255, 70, 45);
constexpr Rgba kTeal = Colour(0, 200, 196);
constexpr Rgba kYellow = Colour(255, 214, 0);
constexpr Rgba kGreen = Colour(40, 220, 90);
constexpr Rgba kGrey = Colour(128, 131, 138);
constexpr Rgba kInk = Colour(12, 13, 16);
constexpr Rgba kSteel = Colour(52, 55, 62);
constexpr Rgba kStatusPlate = Colour(24, 26, 31);
}  // namespace theme

// Main window pieces (Skin.cpp). Without its texts, the background is the bare picture the
// patches under the texts of a translated window are cut from.
Shape WindowShape();
Canvas PaintBackground(bool withTexts = true);
Canvas PaintMask();
Canvas PaintDialog();
// A link or battery picture over the background pixels at its place on the window.
Canvas PaintStatus(unsigned id, const gdi::Surface& background);
// The texts of the skin's text table that stand on `picture`, in the system's own language.
void PaintSkinTexts(Canvas& canvas, unsigned picture);
// The program's emblem: a ring with a quill stroke through it.
void PaintEmblem(Canvas& canvas, float cx, float cy, float radius);

// Controls (Widgets.cpp).
Canvas PaintWidget(unsigned id);
// The program icon, `size` pixels square (Widgets.cpp).
Canvas PaintProgramIcon(int size);
// The mouse picture (Mouse.cpp).
Canvas PaintMouse();

class Artwork {
public:
  Artwork();
  // Pixels ready to be written in the picture's format.
  gdi::Surface Render(const Picture& picture) const;
  const gdi::Surface& Background() const { return background_; }

private:
  gdi::Surface background_;
  gdi::Surface bareBackground_;
};

}  // namespace artgen
