// Buttons, check boxes, slider pieces, markers and plates.
#include <cmath>
#include <string>

#include "platform/gdi/DC.h"
#include "quillon/res/SkinTexts.h"
#include "tools/artgen/Artwork.h"

namespace artgen {

using namespace theme;

namespace {

// PaintWidget picks the state from the picture id; kPressed also serves as the look of the current
// choice.
enum class State { kNormal, kHover, kPressed, kDisabled };

struct Look {
  Rgba faceTop, faceBottom, border;
  float highlight;  // top edge light
  float innerGlow;  // red glow inside the border
};

// The pressed face is darker at the top than at the bottom, the reverse of the other states, and
// has no top light, which makes it look sunken. The disabled look drops the red for greys.
Look LookOf(State s) {
  switch (s) {
    case State::kNormal: return {Colour(66, 69, 78), Colour(28, 29, 34), Colour(120, 18, 18), 0.22f, 0.0f};
    case State::kHover: return {Colour(92, 96, 108), Colour(44, 46, 53), kHotRed, 0.32f, 0.35f};
    case State::kPressed: return {Colour(20, 6, 6), Colour(46, 10, 10), Colour(255, 66, 44), 0.0f, 0.6f};
    case State::kDisabled: return {Colour(42, 42, 45), Colour(32, 32, 35), Colour(76, 76, 80), 0.06f, 0.0f};
  }
  return {};
}

// An angular button face: top-left and bottom-right corners cut. Borders are two pixels so
// they survive when the owner shrinks the picture.
Canvas PaintButton(int w, int h, State state, Rgba accent = {0, 0, 0, 0}) {
  Canvas c(w, h);
  const Look look = LookOf(state);
  // The corner cut follows the shorter side: 7 pixels on a button 25 high, 11.2 on one 40 high.
  const float k = std::min(w, h) * 0.28f;
  const float W = static_cast<float>(w), H = static_cast<float>(h);
  // The edges lie half a pixel inside the canvas, so the outline's outer rim is not cut off by the
  // picture's border.
  const Shape face =
      PolygonF({{k, 0.5f}, {W - 0.5f, 0.5f}, {W - 0.5f, H - k}, {W - k, H - 0.5f}, {0.5f, H - 0.5f}, {0.5f, k}});
  c.Fill(face, Vertical(look.faceTop, look.faceBottom, 0, H));
  if (look.innerGlow > 0)
    c.Fill(Intersect(face, Outline(face, 7)), Solid(WithAlpha(look.border, look.innerGlow * 0.35f)), 6);
  if (look.highlight > 0)
    c.Fill(Intersect(face, Capsule(k, 3, W - 3, 3, 1.2f)), WithAlpha(Colour(255, 255, 255), look.highlight));
  // The default accent has zero alpha and so draws no bar; a disabled button leaves it out
  // whatever the accent.
  if (accent.a > 0 && state != State::kDisabled) {
    c.Fill(Intersect(face, RoundRect(6, H - 7, W - k - 2, H - 4, 1)), accent);
  }
  if (state == State::kPressed) {
    // The current choice: a lit bar in the middle of the lower edge.
    c.Fill(RoundRect(W * 0.3f, H - 5, W * 0.7f, H - 3, 1), Colour(255, 120, 80));
  }
  // The border comes last so that it covers the ends of the highlight, the glow and the bars.
  c.Fill(Outline(face, 2), look.border);
  return c;
}

Canvas PaintActionButton(unsigned id) {
  // 165 is green, 164 red, and the remaining action button, 163, teal.
  const Rgba accent = id == 165 ? kGreen : id == 164 ? kRed : kTeal;
  Canvas c(60, 45);
  const Shape face = RoundRect(0.5f, 0.5f, 59.5f, 44.5f, 6);
  c.Fill(face, Vertical(Colour(70, 73, 82), Colour(24, 25, 29), 0, 45));
  c.Fill(Intersect(face, Capsule(6, 3, 54, 3, 1.2f)), WithAlpha(Colour(255, 255, 255), 0.25f));
  c.Fill(Intersect(face, RoundRect(2, 37, 58, 43, 2)),
         Vertical(Mix(accent, Colour(255, 255, 255), 0.3f), Mix(accent, kInk, 0.4f), 37, 43));
  c.Fill(Outline(face, 2), Mix(accent, kInk, 0.35f));
  // Set in by the width of the 2-pixel border, this dark line runs right along its inner side.
  c.Fill(Outline(face, 1, 2), WithAlpha(Colour(0, 0, 0), 0.5f));
  return c;
}

Canvas PaintClose(State state) {
  Canvas c(25, 25);
  const Shape box = RoundRect(1, 1, 24, 24, 4);
  Rgba face = Colour(36, 38, 44), border = Colour(130, 20, 20), cross = Colour(200, 202, 208);
  // When pressed, the cross moves one pixel right and down, from 8..17 to 9..18, while the box
  // stays still. At rest it is centred on 12.5, the middle of the picture.
  float shift = 0;
  switch (state) {
    case State::kHover:
      face = Colour(200, 30, 24);
      border = kHotRed;
      cross = Colour(255, 255, 255);
      break;
    case State::kPressed:
      face = Colour(110, 8, 8);
      border = Colour(255, 90, 60);
      cross = Colour(255, 220, 200);
      shift = 1;
      break;
    case State::kDisabled:
      face = Colour(46, 46, 48);
      border = Colour(80, 80, 84);
      cross = Colour(100, 100, 104);
      break;
    case State::kNormal: break;
  }
  c.Fill(box, Vertical(Mix(face, Colour(255, 255, 255), 0.12f), face, 1, 24));
  c.Fill(Outline(box, 1.5f), border);
  const float a = 8 + shift, b = 17 + shift;
  c.Fill(Union(Capsule(a, a, b, b, 2.4f), Capsule(a, b, b, a, 2.4f)), cross);
  return c;
}

// Wide enough for its six-character caption in the 12-point calligraphic face (96 pixels)
// between the two hazard bands.
constexpr int kResetWidth = 140;

Canvas PaintReset(State state) {
  constexpr float w = kResetWidth;
  Canvas c(kResetWidth, 30);
  const Rgba amber = Colour(240, 150, 0);
  const Shape face = PolygonF({{6, 0.5f}, {w - 0.5f, 0.5f}, {w - 0.5f, 24}, {w - 6, 29.5f}, {0.5f, 29.5f}, {0.5f, 6}});
  // These are the normal colours; the other states overwrite them in the switch, which is why
  // kNormal just breaks.
  Rgba top = Colour(70, 62, 50), bottom = Colour(30, 26, 22), border = Mix(amber, kInk, 0.25f);
  float stripes = 0.55f;
  switch (state) {
    case State::kHover:
      top = Colour(104, 90, 62);
      bottom = Colour(48, 40, 28);
      border = Colour(255, 206, 60);
      stripes = 0.8f;
      break;
    case State::kPressed:
      top = Colour(26, 20, 12);
      bottom = Colour(60, 40, 14);
      border = Colour(255, 150, 40);
      stripes = 0.9f;
      break;
    case State::kDisabled:
      top = Colour(44, 44, 46);
      bottom = Colour(34, 34, 36);
      border = Colour(80, 80, 84);
      stripes = 0;
      break;
    case State::kNormal: break;
  }
  c.Fill(face, Vertical(top, bottom, 0, 30));
  if (stripes > 0) {
    // Hazard stripes at both ends: the button does something drastic.
    for (int end = 0; end < 2; ++end) {
      // The bands cover 2 to 12 and 128 to 138, leaving 116 pixels between them for the caption.
      // The right one follows the width, so a narrower button eats into that space.
      const float x0 = end == 0 ? 2.0f : w - 12;
      const Shape band = RoundRect(x0, 3, x0 + 10, 27, 0.5f);
      // The stripes repeat every 8 pixels and climb 10 across the band, so the loop starts above
      // the button and runs past its lower edge to leave no bare corner. What sticks out is cut
      // off by the band, and by the face at its slanted corners.
      for (int i = -2; i < 5; ++i) {
        const float y = i * 8.0f;
        c.Fill(Intersect(Intersect(face, band), PolygonF({{x0, y + 10}, {x0 + 10, y}, {x0 + 10, y + 4}, {x0, y + 14}})),
               WithAlpha(amber, stripes));
      }
    }
  }
  if (state != State::kDisabled && state != State::kPressed) {
    c.Fill(Intersect(face, Capsule(8, 3, w - 4, 3, 1.2f)), WithAlpha(Colour(255, 255, 255), 0.2f));
  }
  c.Fill(Outline(face, 2), border);
  return c;
}

// The check box is a 13 x 13 box inside the 18 x 17 picture, leaving room for the focus
// under-layer to show around it.
Canvas PaintCheck(unsigned id) {
  Canvas c(18, 17);
  // The box spans 2.5 to 15.5 across and 2 to 15 down. The three box pictures share it, so
  // switching between them does not make the box jump.
  const Shape box = RoundRect(2.5f, 2, 15.5f, 15, 2);
  switch (id) {
    case 158:  // focus: a teal halo around the box
      // The focus picture holds just the halo and a faint tint, without the box itself, because it
      // goes under one of the other three.
      c.Fill(Outline(RoundRect(0.5f, 0, 17.5f, 17, 3.5f), 2.2f), WithAlpha(kTeal, 0.9f));
      c.Fill(RoundRect(1.5f, 1, 16.5f, 16, 3), WithAlpha(kTeal, 0.25f));
      break;
    case 156:  // unchecked
      c.Fill(box, Vertical(Colour(10, 10, 12), Colour(34, 35, 40), 2, 15));
      c.Fill(Outline(box, 1.3f), Colour(160, 163, 172));
      break;
    case 155:  // pointer over it
      c.Fill(box, Vertical(Colour(40, 36, 8), Colour(70, 62, 10), 2, 15));
      c.Fill(Outline(box, 1.6f), kYellow);
      c.Fill(RoundRect(6, 5.5f, 12, 11.5f, 1), WithAlpha(kYellow, 0.35f));
      break;
    case 157:  // checked
      c.Fill(box, Vertical(Colour(190, 20, 16), Colour(110, 4, 4), 2, 15));
      c.Fill(Outline(box, 1.3f), kHotRed);
      // The two strokes of the tick share the point (8, 11.5), and joining them first keeps the
      // overlap there from being painted twice.
      c.Fill(Union(Capsule(5.5f, 8.5f, 8, 11.5f, 2.2f), Capsule(8, 11.5f, 13, 4.5f, 2.2f)), Colour(255, 236, 120));
      break;
  }
  return c;
}

// Ids 201 to 206 are the highlighted markers 1 to 6, and 207 to 212 the plain ones in the same
// order.
Canvas PaintMarker(unsigned id) {
  Canvas c(20, 20);
  const bool highlighted = id <= 206;
  // Both 203 and 209 give 3: 203 - 200 and 209 - 206. An id outside 201 to 212 would give a wrong
  // number, so PaintWidget checks the range before calling.
  const int number = static_cast<int>(id - (highlighted ? 200 : 206));
  const Shape disc = Circle(10, 10, 8.8f);
  c.Glow(disc, WithAlpha(highlighted ? kTeal : kRed, 0.5f), 1.5f);
  if (highlighted) {
    c.Fill(disc, Radial(Colour(120, 255, 245), Colour(0, 150, 146), 8, 7, 10));
  } else {
    c.Fill(disc, Radial(Colour(235, 40, 30), Colour(110, 0, 0), 8, 7, 10));
  }
  c.Fill(Outline(disc, 1.4f), highlighted ? Colour(230, 255, 250) : Colour(255, 196, 70));
  TextStyle style;
  style.family = "WenQuanYi Zen Hei";
  style.pointTenths = 90;
  style.format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  c.Text(std::to_string(number), {0, 0, 20, 20}, style, highlighted ? kInk : Colour(255, 255, 255));
  return c;
}

// Numbers 1-6, one 20-pixel cell each, as tags pointing right at the assignment buttons.
Canvas PaintNumberColumn() {
  Canvas c(23, 120);
  TextStyle style;
  style.family = "WenQuanYi Zen Hei";
  style.pointTenths = 90;
  style.format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  for (int i = 0; i < 6; ++i) {
    const float y = i * 20.0f;
    const Shape tag = PolygonF({{1, y + 3}, {15, y + 3}, {22, y + 10}, {15, y + 17}, {1, y + 17}});
    c.Fill(tag, Vertical(Colour(170, 14, 10), Colour(90, 0, 0), y + 3, y + 17));
    c.Fill(Outline(tag, 1), Colour(255, 90, 60));
    // The text cell ends at 17, short of the tip at 22, so the digit is centred in the broad part
    // of the tag and not over its whole length.
    c.Text(std::to_string(i + 1), {1, static_cast<int>(y) + 3, 17, static_cast<int>(y) + 17}, style, kYellow);
  }
  return c;
}

// The report-rate plate (PNG 213); without its lines, its bare picture.
Canvas PaintRatePlate(bool withTexts) {
  Canvas c(109, 43);
  const Shape plate = PolygonF({{8, 0.5f}, {108.5f, 0.5f}, {108.5f, 34}, {100, 42.5f}, {0.5f, 42.5f}, {0.5f, 8}});
  c.Fill(plate, Vertical(Colour(150, 8, 6), Colour(52, 0, 0), 0, 43));
  c.Fill(Intersect(plate, Capsule(10, 3, 104, 3, 1.2f)), WithAlpha(Colour(255, 200, 180), 0.35f));
  c.Fill(Outline(plate, 1.6f), kHotRed);
  // The texts are the last thing drawn and the sole difference between the two versions, so
  // pictures 213 and 224 match outside the lettering.
  if (withTexts) PaintSkinTexts(c, res::kRatePlatePngId);
  return c;
}

// Slider pieces are bitmaps drawn through a mask made of their white pixels, so edges are
// hard (no blending into the white) and nothing inside is pure white.
void Hard(Canvas& c, int x0, int y0, int x1, int y1, Rgba colour) {
  // x1 and y1 are exclusive. Pixels are set directly instead of filled as a shape, which would
  // smooth the edges.
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) c.SetPixel(x, y, colour);
  }
}

Canvas PaintChannel(int width, int height, int steps) {
  Canvas c(width, height);
  c.Clear(Colour(255, 255, 255));
  // This must equal the width of the picture from PaintThumb, or the ticks no longer line up with
  // the thumb.
  constexpr int kThumb = 13;
  const int grooveTop = 10;
  // The tall channels get a groove of 5 rows with room for ticks below, the 15-pixel one a groove
  // of 3 rows.
  const int grooveBottom = height >= 20 ? 15 : 13;
  Hard(c, 2, grooveTop, width - 2, grooveBottom, Colour(110, 113, 124));
  Hard(c, 3, grooveTop + 1, width - 3, grooveBottom - 1, Colour(8, 8, 10));
  Hard(c, 4, (grooveTop + grooveBottom) / 2, width - 4, (grooveTop + grooveBottom) / 2 + 1, kFrameRed);
  // `steps` must be at least 2, since the position is divided by steps - 1. For width 270 and 11
  // steps the thumb travels 257 pixels: k = 0 gives x = 6, k = 5 gives 134 (128.5 cut to 128, plus
  // 6) and k = 10 gives 263.
  for (int k = 0; k < steps; ++k) {
    // The thumb centre of each position: the slider's own position-to-pixel rule.
    const int x = static_cast<int>(static_cast<double>(k) / (steps - 1) * (width - kThumb)) + kThumb / 2;
    const bool major = k == 0 || k == steps - 1;
    if (height >= 20) {
      // Ticks start one row below the groove. The two end ticks are 7 rows long and red, those
      // between 4 rows and grey.
      Hard(c, x, grooveBottom + 1, x + 1, grooveBottom + (major ? 8 : 5),
           major ? Colour(220, 60, 40) : Colour(150, 153, 162));
    } else {
      // Two rows remain under the groove here, so all ticks have the same length and the ends
      // differ by colour alone.
      Hard(c, x, grooveBottom, x + 1, height, major ? Colour(220, 60, 40) : Colour(150, 153, 162));
    }
  }
  return c;
}

Canvas PaintThumb() {
  Canvas c(13, 10);
  c.Clear(Colour(255, 255, 255));
  for (int y = 0; y < 10; ++y) {
    // The thumb is a triangle pointing down: half is 6 in the top row (x = 0 to 12), 3 in row 5 (x
    // = 3 to 9) and 0 in the last, where the single pixel at x = 6 marks the position.
    const int half = static_cast<int>(std::lround(6.0 * (9 - y) / 9));
    for (int x = 6 - half; x <= 6 + half; ++x) {
      const bool edge = x == 6 - half || x == 6 + half || y == 0;
      const Rgba fill = Mix(Colour(255, 150, 110), Colour(220, 24, 16), y / 9.0f);
      c.SetPixel(x, y, edge ? Colour(120, 6, 6) : fill);
    }
  }
  return c;
}

}  // namespace

// Drawn on a 32-pixel grid and scaled as a whole, so every size is the same picture.
Canvas PaintProgramIcon(int size) {
  Canvas c(size, size);
  const float s = size / 32.0f;
  const Shape tile = RoundRect(1 * s, 1 * s, 31 * s, 31 * s, 6 * s);
  c.Fill(tile, Vertical(Colour(54, 57, 66), Colour(14, 15, 18), 1 * s, 31 * s));
  c.Fill(Outline(tile, 1.5f * s), kFrameRed);
  PaintEmblem(c, 15 * s, 15 * s, 10 * s);
  return c;
}

// The order of states differs between families: 166 to 169 run hover, disabled, normal, pressed,
// 174 to 177 disabled, hover, normal, pressed, and 217 to 220 disabled, normal, hover, pressed. An
// id therefore cannot be worked out from a base and a state.
Canvas PaintWidget(unsigned id) {
  switch (id) {
    case 137: return PaintNumberColumn();
    case 147: return PaintProgramIcon(32);
    case 151: return PaintChannel(270, 25, 11);
    case 152: return PaintChannel(244, 15, 8);
    case 216: return PaintChannel(246, 25, 10);
    case 154: return PaintThumb();
    case 155:
    case 156:
    case 157:
    case 158: return PaintCheck(id);
    case 163:
    case 164:
    case 165: return PaintActionButton(id);
    case 166: return PaintButton(93, 25, State::kHover);
    case 167: return PaintButton(93, 25, State::kDisabled);
    case 168: return PaintButton(93, 25, State::kNormal);
    case 169: return PaintButton(93, 25, State::kPressed);
    case 170: return PaintButton(103, 25, State::kHover);
    case 171: return PaintButton(103, 25, State::kDisabled);
    case 172: return PaintButton(103, 25, State::kNormal);
    case 173: return PaintButton(103, 25, State::kPressed);
    case 174: return PaintButton(120, 40, State::kDisabled);
    case 175: return PaintButton(120, 40, State::kHover);
    case 176: return PaintButton(120, 40, State::kNormal);
    case 177: return PaintButton(120, 40, State::kPressed);
    case 184: return PaintClose(State::kDisabled);
    case 185: return PaintClose(State::kHover);
    case 186: return PaintClose(State::kNormal);
    case 187: return PaintClose(State::kPressed);
    case 213: return PaintRatePlate(true);
    case 224: return PaintRatePlate(false);
    case 217: return PaintReset(State::kDisabled);
    case 218: return PaintReset(State::kNormal);
    case 219: return PaintReset(State::kHover);
    case 220: return PaintReset(State::kPressed);
    default:
      if (id >= 201 && id <= 212) return PaintMarker(id);
      // An id that nothing here draws yields a 1 x 1 canvas instead of an error.
      return Canvas(1, 1);
  }
}

}  // namespace artgen
