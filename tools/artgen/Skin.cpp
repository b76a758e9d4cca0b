// The main window background and shape, the small dialogs' background and the status
// pictures.
#include <cmath>
#include <string>

#include "platform/gdi/DC.h"
#include "quillon/res/SkinTexts.h"
#include "tools/artgen/Artwork.h"

namespace artgen {

using namespace theme;

namespace {

// The outline below is symmetric about x = 500, half this width (150 pairs with 850, 50 with 950).
// PaintWings mirrors with kWidth - x and relies on that, so a new width means moving the outline
// points too.
constexpr int kWidth = 1000;
constexpr int kHeight = 750;

// The window outline: a body with a raised title tab and a wing on each side.
const std::vector<CPoint> kOutline = {{150, 40},  {385, 40},  {412, 12},  {588, 12},  {615, 40},
                                      {850, 40},  {890, 80},  {890, 250}, {950, 292}, {950, 560},
                                      {890, 602}, {890, 692}, {848, 735}, {152, 735}, {110, 692},
                                      {110, 602}, {50, 560},  {50, 292},  {110, 250}, {110, 80}};

// Status pictures and where the window shows them.
struct StatusPlace {
  unsigned id;
  int x, y;
};
// Pictures that stand in for one another share a place: 196 and 198 are the dim and lit wireless
// sign, 197 and 199 the same for USB, and the batteries all sit at 770, 185. PaintStatus cuts its
// backdrop at these points, so they must match where the window shows the pictures.
constexpr StatusPlace kStatusPlaces[] = {{196, 730, 180}, {197, 690, 180}, {198, 730, 180}, {199, 690, 180},
                                         {188, 770, 185}, {189, 770, 185}, {190, 770, 185}, {191, 770, 185},
                                         {192, 770, 185}, {193, 770, 185}, {195, 770, 185}, {200, 770, 185}};

// A fine twill weave: alternating 6-pixel cells shaded along x or along y.
float Weave(float x, float y) {
  const int ix = static_cast<int>(x), iy = static_cast<int>(y);
  // At (7.5, 2.5) the cell is 1 across and 0 down, an odd sum, so the shade runs along y: t is 2
  // and the result -0.2.
  const bool across = ((ix / 6) + (iy / 6)) % 2 == 0;
  const int t = across ? ix % 6 : iy % 6;
  // For coordinates from zero up, t is 0 to 5 and the result -1 to 1, balanced around zero, so the
  // weave leaves the average brightness of a plate alone.
  return (t - 2.5f) / 2.5f;
}

// `texture` is the swing of the weave: 0.06 scales the colour between 0.94 and 1.06. Alpha is
// passed on unscaled, so only brightness varies. The lambda copies what it uses, which lets the
// returned Paint outlive this call.
Paint Plate(Rgba top, Rgba bottom, float y0, float y1, float texture) {
  const Paint base = Vertical(top, bottom, y0, y1);
  return [=](float x, float y) {
    Rgba c = base(x, y);
    const float k = 1 + texture * Weave(x, y);
    return Rgba{c.r * k, c.g * k, c.b * k, c.a};
  };
}

void Text(Canvas& c, const std::string& text, CRect rect, const char* family, int pointTenths, unsigned format,
          const Paint& paint) {
  TextStyle style;
  style.family = family;
  style.pointTenths = pointTenths;
  // DrawText honours DT_VCENTER only together with DT_SINGLELINE, so the flag is added here for
  // the callers.
  style.format = format | DT_SINGLELINE;
  c.Text(text, rect, style, paint);
}

void PaintTitle(Canvas& c) {
  c.Limit({250, 45, 760, 170});
  PaintEmblem(c, 318, 104, 36);
  // Letters one by one, widely spaced, silver with a red glow under them.
  const std::string title = "QUILLON";
  const Paint silver = Vertical(Colour(250, 250, 252), Colour(150, 154, 165), 74, 124);
  // All the glows go down in the first pass and all the letters in the second; in a single pass
  // the glow of one letter could tint the silver of the letter before it.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < title.size(); ++i) {
      CRect cell(372 + static_cast<int>(i) * 50, 66, 372 + static_cast<int>(i) * 50 + 50, 130);
      if (pass == 0) {
        // Three faint copies, 1 to 3 pixels lower, overlap into a glow that is strongest close
        // under the letter.
        for (int d = 1; d <= 3; ++d) {
          CRect glow = cell;
          glow.OffsetRect(0, d);
          Text(c, title.substr(i, 1), glow, "WenQuanYi Zen Hei", 340, DT_CENTER | DT_VCENTER,
               Solid(WithAlpha(kRed, 0.35f)));
        }
      } else {
        Text(c, title.substr(i, 1), cell, "WenQuanYi Zen Hei", 340, DT_CENTER | DT_VCENTER, silver);
      }
    }
  }
  c.Unlimit();
}

void PaintWings(Canvas& c) {
  for (int side = 0; side < 2; ++side) {
    // Coordinates are written for the left wing; for the right one X(72) gives 928 and X(100)
    // gives 900, which also reverses the slant of the vents. Shapes drawn here need their x values
    // passed through X.
    auto X = [&](float x) { return side == 0 ? x : kWidth - x; };
    c.Limit(side == 0 ? CRect(40, 240, 200, 620) : CRect(800, 240, 960, 620));
    // Vents: slanted slots with a lit lower lip.
    for (int i = 0; i < 7; ++i) {
      const float y = 330 + i * 30;
      Shape slot = Capsule(X(72), y, X(100), y - 12, 7);
      c.Fill(slot, Colour(4, 4, 6));
      c.Fill(Offset(Outline(slot, 1), 0, 1), WithAlpha(Colour(120, 124, 132), 0.35f));
    }
    // A red light strip along the wing.
    Shape strip = Capsule(X(60), 320, X(60), 532, 3);
    c.Glow(strip, WithAlpha(kRed, 0.55f), 9);
    c.Fill(strip, Vertical(kHotRed, kFrameRed, 320, 532));
    c.Unlimit();
  }
}

void PaintBolt(Canvas& c, float x, float y) {
  c.Limit({static_cast<int>(x) - 8, static_cast<int>(y) - 8, static_cast<int>(x) + 9, static_cast<int>(y) + 9});
  c.Fill(Circle(x, y, 5.5f), Radial(Colour(120, 124, 134), Colour(40, 42, 48), x - 2, y - 2, 7));
  c.Fill(Capsule(x - 3, y + 3, x + 3, y - 3, 1.4f), Colour(20, 20, 24));
  c.Unlimit();
}

void PaintPageWell(Canvas& c) {
  // The tab rail: a red line the page buttons stand on.
  c.Limit({190, 262, 810, 280});
  Shape rail = RoundRect(196, 271, 804, 274, 1.5f);
  c.Glow(rail, WithAlpha(kRed, 0.5f), 6);
  c.Fill(rail, Horizontal(kFrameRed, kHotRed, 196, 500));
  // The line before filled the whole rail with a gradient that ends at 500. This covers the right
  // half with the reverse gradient, so both halves meet in the hot red at the middle.
  c.Fill(RoundRect(500, 271, 804, 274, 1.5f), Horizontal(kHotRed, kFrameRed, 500, 804));
  c.Unlimit();
  // The well the pages are drawn in.
  c.Limit({190, 270, 810, 615});
  Shape well = RoundRect(196, 276, 804, 609, 5);
  c.Fill(well, Plate(Colour(14, 15, 18), Colour(8, 8, 10), 276, 609, 0.04f));
  c.Fill(Outline(well, 1), Colour(72, 14, 14));
  c.Fill(Outline(well, 1, 1), WithAlpha(Colour(0, 0, 0), 0.6f));
  // A faint measuring grid.
  for (int x = 216; x < 804; x += 24) c.Fill(Capsule(x, 280, x, 605, 0.6f), WithAlpha(kTeal, 0.045f));
  for (int y = 292; y < 609; y += 24) c.Fill(Capsule(200, y, 800, y, 0.6f), WithAlpha(kTeal, 0.045f));
  c.Unlimit();
}

void PaintStatusPlate(Canvas& c) {
  c.Limit({600, 165, 860, 230});
  // The plate has to lie under every place in kStatusPlaces, because PaintStatus takes its
  // backdrop from there. The battery, for example, reaches from 774 to 821 in window coordinates,
  // inside 674 to 846.
  Shape plate = Polygon({{684, 174}, {836, 174}, {846, 184}, {846, 218}, {674, 218}, {674, 184}});
  c.Fill(plate, kStatusPlate);
  c.Fill(Outline(plate, 1.5f), Colour(110, 12, 12));
  c.Unlimit();
}

void PaintFooter(Canvas& c) {
  // The progress bar groove.
  c.Limit({190, 622, 810, 664});
  Shape groove = RoundRect(198, 628, 802, 657, 4);
  c.Fill(groove, Colour(6, 6, 8));
  c.Fill(Outline(groove, 1), Colour(58, 60, 68));
  c.Unlimit();
  // The plate under OK, Cancel and Apply.
  c.Limit({300, 640, 710, 725});
  Shape plate =
      Polygon({{330, 650}, {676, 650}, {694, 668}, {694, 702}, {676, 718}, {330, 718}, {312, 702}, {312, 668}});
  c.Fill(plate, Plate(Colour(40, 42, 49), Colour(20, 21, 25), 650, 718, 0.05f));
  c.Fill(Outline(plate, 2), kFrameRed);
  c.Fill(Outline(plate, 1, 2), WithAlpha(kHotRed, 0.35f));
  c.Unlimit();
}

}  // namespace

// PaintBackground and PaintMask both take the outline from here, so the painted body and the
// window's shape cannot drift apart.
Shape WindowShape() { return Polygon(kOutline); }

// Every measure is a multiple of r, so the same emblem serves the title (r = 36), the mouse (20)
// and the program icon. The glow spreads 0.35 r beyond the shape, so a caller that sets a limit
// must leave room for it.
void PaintEmblem(Canvas& c, float cx, float cy, float r) {
  const Shape ring = Subtract(Circle(cx, cy, r), Circle(cx, cy, r * 0.68f));
  const Shape quill = Capsule(cx + r * 0.05f, cy + r * 0.1f, cx + r * 0.95f, cy + r * 0.95f, r * 0.26f);
  c.Glow(Union(ring, quill), WithAlpha(kRed, 0.6f), r * 0.35f);
  const Paint metal = Vertical(kHotRed, Colour(120, 0, 0), cy - r, cy + r);
  // Cutting a slightly grown quill out of the ring leaves a narrow gap between the two, about 2.9
  // pixels at r = 36, so they read as separate parts.
  c.Fill(Subtract(ring, Grow(quill, r * 0.08f)), metal);
  c.Fill(quill, Vertical(Colour(255, 240, 220), Colour(190, 190, 200), cy, cy + r));
}

Rgba ColourOf(COLORREF c) { return Colour(GetRValue(c), GetGValue(c), GetBValue(c)); }

void PaintSkinText(Canvas& c, const res::SkinText& text) {
  TextStyle style;
  style.family = text.family;
  style.pointTenths = text.pointTenths;
  style.format = text.format | DT_SINGLELINE;
  if (text.outlined) {
    c.OutlinedText(text.text, text.rect, style, ColourOf(text.colour), ColourOf(res::kOutlineColour));
  } else {
    c.Text(text.text, text.rect, style, ColourOf(text.colour));
  }
}

// Draws the table's texts that belong to one picture, in table order. A picture without entries is
// left as it is.
void PaintSkinTexts(Canvas& c, unsigned picture) {
  for (const res::SkinText& text : res::kSkinTexts) {
    if (text.picture == picture) PaintSkinText(c, text);
  }
}

Canvas PaintBackground(bool withTexts) {
  Canvas c(kWidth, kHeight);
  c.Clear(kInk);
  const Shape body = WindowShape();
  // The gradient runs from 12 to 735, the highest and lowest points of the outline.
  c.Fill(body, Plate(Colour(38, 40, 47), Colour(13, 14, 17), 12, 735, 0.06f));
  // A lighter head plate behind the title.
  c.Limit({100, 0, 900, 180});
  Shape head = Polygon(
      {{160, 52}, {392, 52}, {418, 24}, {582, 24}, {608, 52}, {840, 52}, {862, 74}, {862, 168}, {138, 168}, {138, 74}});
  c.Fill(head, Plate(Colour(50, 53, 61), Colour(24, 25, 30), 24, 168, 0.05f));
  c.Fill(Outline(head, 1), WithAlpha(Colour(150, 154, 165), 0.25f));
  Shape divider = Polygon({{150, 170}, {850, 170}, {842, 174}, {158, 174}});
  c.Glow(divider, WithAlpha(kRed, 0.45f), 6);
  c.Fill(divider, kRed);
  c.Unlimit();

  PaintTitle(c);
  PaintWings(c);
  PaintStatusPlate(c);
  PaintPageWell(c);
  PaintFooter(c);
  // The texts stand where nothing else is drawn, so the bare background differs from this one
  // only in their pixels.
  if (withTexts) PaintSkinTexts(c, res::kBackgroundBitmapId);

  // The frame: dark red band along the edge, a thin lit line inside it.
  c.Fill(Outline(body, 5), kFrameRed);
  // Seven pixels in, this line clears the 5-pixel band and leaves 2 pixels of plate showing
  // between them.
  c.Fill(Outline(body, 1, 7), WithAlpha(kHotRed, 0.45f));
  // Drawn after the band, so that the outermost pixel ends up darker than the rest of it.
  c.Fill(Outline(body, 1), Colour(60, 6, 6));
  for (CPoint p : {CPoint{142, 92}, CPoint{858, 92}, CPoint{142, 700}, CPoint{858, 700}}) {
    PaintBolt(c, static_cast<float>(p.x), static_cast<float>(p.y));
  }
  return c;
}

// Black marks the window and white the outside.
Canvas PaintMask() {
  Canvas c(kWidth, kHeight);
  c.Clear(Colour(255, 255, 255));
  const Shape body = WindowShape();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The shape's value is negative inside, and it is tested at the pixel's centre. The result
      // is plain black or white with no smoothed edge, so no pixel is left half in the window.
      if (body(x + 0.5f, y + 0.5f) < 0) c.SetPixel(x, y, Colour(0, 0, 0));
    }
  }
  return c;
}

Canvas PaintDialog() {
  constexpr int w = 406, h = 253;
  Canvas c(w, h);
  c.Clear(kInk);
  c.Shade(Plate(Colour(34, 36, 42), Colour(12, 13, 16), 40, h, 0.06f), {0, 40, w, h});
  // Title strip: amber, so the black title text reads, with hazard stripes at its end.
  c.Shade(Vertical(Colour(255, 196, 40), Colour(214, 128, 0), 0, 38), {0, 0, w, 38});
  c.Limit({0, 0, w, 38});
  // Stripes are 8 pixels wide at a pitch of 16, so dark and amber are equal. They start at x =
  // 250, which leaves the left part of the strip plain for the title, and lean 18 pixels to the
  // right over the strip's height.
  for (int i = 0; i < 10; ++i) {
    const float x = 250 + i * 16;
    c.Fill(PolygonF({{x, 38}, {x + 8, 38}, {x + 26, 0}, {x + 18, 0}}), WithAlpha(kInk, 0.55f));
  }
  c.Unlimit();
  c.Shade(Solid(kFrameRed), {0, 38, w, 42});
  c.Shade(Solid(WithAlpha(kHotRed, 0.6f)), {0, 42, w, 43});
  // Frame and the plates the two buttons' captions sit on.
  const Shape edge = RoundRect(0, 0, w, h, 0.1f);
  c.Fill(Outline(edge, 3), kFrameRed);
  for (const CRect& b : {CRect(258, 215, 329, 247), CRect(333, 215, 402, 247)}) {
    Shape plate = RoundRect(b.left, b.top, b.right, b.bottom, 3);
    c.Fill(plate, Vertical(Colour(58, 60, 68), Colour(26, 27, 32), b.top, b.bottom));
    c.Fill(Outline(plate, 1), kFrameRed);
  }
  c.Fill(Capsule(16, 204, 390, 204, 1), WithAlpha(kFrameRed, 0.9f));
  return c;
}

// The id must be known to FindPicture, which supplies the size, and listed in kStatusPlaces, which
// supplies the place. `background` must already hold the status plate.
Canvas PaintStatus(unsigned id, const gdi::Surface& background) {
  const Picture* picture = FindPicture(id);
  CPoint at;
  for (const StatusPlace& p : kStatusPlaces) {
    if (p.id == id) at = {p.x, p.y};
  }
  // The picture starts as a copy of the background it will cover, so soft edges and glows blend
  // with the plate. From here on, coordinates count from the picture's own corner.
  Canvas c = Canvas::FromSurface(background, CRect(at, CSize(picture->width, picture->height)));
  const Rgba dim = Colour(96, 99, 106);
  const Rgba lit = kGreen;

  if (id >= 196 && id <= 199) {
    const bool on = id == 198 || id == 199;
    const Rgba ink = on ? lit : dim;
    if (on) c.Limit({0, 0, 32, 32});
    if (id == 196 || id == 198) {
      // Wireless: a source dot and three arcs opening upwards.
      const Shape dot = Circle(16, 25, 2.6f);
      Shape waves = dot;
      for (int i = 1; i <= 3; ++i) {
        const float r = 5.5f + i * 5.0f;
        const Shape arc = Subtract(Circle(16, 25, r), Circle(16, 25, r - 2.6f));
        // The triangle opens about 49 degrees to either side of upright. The widest ring, radius
        // 20.5, then spans roughly x = 0.5 to 31.5 and still fits in 32 pixels.
        const Shape cone = PolygonF({{16, 25}, {16 - 30, 25 - 26}, {16 + 30, 25 - 26}});
        waves = Union(waves, Intersect(arc, cone));
      }
      if (on) c.Glow(waves, WithAlpha(lit, 0.35f), 3);
      c.Fill(waves, ink);
    } else {
      // USB: a stem with a round foot, an arrow head and two side branches.
      Shape usb = Capsule(16, 7, 16, 25, 2.2f);
      usb = Union(usb, Circle(16, 26, 3.2f));
      usb = Union(usb, PolygonF({{16, 2}, {20.5f, 9}, {11.5f, 9}}));
      usb = Union(usb, Capsule(16, 21, 9, 15, 2));
      usb = Union(usb, Capsule(9, 15, 9, 12, 2));
      usb = Union(usb, Circle(9, 11, 2.4f));
      usb = Union(usb, Capsule(16, 18, 23, 13, 2));
      usb = Union(usb, Capsule(23, 13, 23, 10, 2));
      usb = Union(usb, RoundRect(20.5f, 6.5f, 25.5f, 11.5f, 0.5f));
      // The parts were joined into one shape first, so the glow surrounds the whole sign and does
      // not show where parts overlap.
      if (on) c.Glow(usb, WithAlpha(lit, 0.35f), 3);
      c.Fill(usb, ink);
    }
    return c;
  }

  // Batteries: the same body in every picture, top-left aligned.
  struct Look {
    unsigned id;
    int bars;
    Rgba colour;
  };
  static constexpr Look kLooks[] = {{188, 1, kGreen}, {189, 2, kGreen},  {190, 3, kGreen}, {191, 4, kGreen},
                                    {192, 1, kRed},   {193, 2, kYellow}, {195, 0, dim},    {200, 0, dim}};
  // An id missing from the table keeps zero bars and is drawn as an empty battery with a dim
  // frame.
  Look look{};
  for (const Look& l : kLooks) {
    if (l.id == id) look = l;
  }
  const Shape body = RoundRect(4, 3, 47, 21, 3);
  const Shape nub = RoundRect(46, 8.5f, 51, 15.5f, 1.5f);
  const Rgba frame = look.bars == 0 ? dim : look.colour;
  c.Fill(body, Colour(10, 11, 13));
  c.Fill(Outline(body, 2), frame);
  // The nub overlaps the body by a pixel to leave no gap; removing the body from it keeps the
  // frame's right edge from being painted over.
  c.Fill(Subtract(nub, body), frame);
  for (int i = 0; i < look.bars; ++i) {
    // Bars start at 8, 17.5, 27 and 36.5. The fourth ends at 44, just inside the 2-pixel frame, so
    // a fifth would not fit.
    const float x = 8 + i * 9.5f;
    c.Fill(RoundRect(x, 7, x + 7.5f, 17, 1),
           Vertical(Mix(look.colour, Colour(255, 255, 255), 0.35f), look.colour, 7, 17));
  }
  if (id == 200) {
    TextStyle style;
    style.family = "WenQuanYi Zen Hei";
    style.pointTenths = 110;
    style.format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    c.Text("?", {4, 2, 47, 22}, style, kYellow);
  }
  return c;
}

}  // namespace artgen
