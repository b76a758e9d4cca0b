#include "quillon/controls/SkinTexts.h"

#include "platform/gdi/DC.h"
#include "platform/sys/MessageCatalog.h"
#include "quillon/controls/PngImage.h"

namespace controls {

namespace {

// Translated lines are drawn in the face of the window's own texts: the artwork's faces are the
// generator's, and a Latin line in them would stand apart from every other text of the window
// (and need a font the program does not otherwise use).
constexpr const char* kTranslatedFace = "楷体";

// The one-pixel ring of an outlined text, as the artwork generator draws it.
constexpr CPoint kRing[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};

const char* ResourceTypeOf(unsigned bare) {
  // The background's patches are cut from an RGB bitmap; the rate plate keeps its alpha.
  return bare == res::kBareRatePlatePngId ? "PNG" : "BITMAP";
}

}  // namespace

void SkinTexts::Load(unsigned picture) {
  bare_.clear();
  texts_.clear();
  if (!sys::MessageCatalog::Program().IsOpen()) return;
  for (const res::SkinText& text : res::kSkinTexts) {
    if (text.picture != picture) continue;
    bool known = false;
    for (const Bare& b : bare_) known = known || b.id == text.bare;
    if (!known) bare_.push_back({text.bare, text.bareRect, CreatePngImage(text.bare, ResourceTypeOf(text.bare))});
    auto font = std::make_unique<CFont>();
    font->CreatePointFont(text.pointTenths, kTranslatedFace);
    texts_.push_back({&text, sys::Translate(text.text), std::move(font)});
  }
}

void SkinTexts::Draw(CDC& dc, CPoint origin) const {
  for (const Bare& b : bare_) {
    if (!b.image) continue;
    CRect place = b.place;
    place.OffsetRect(origin);
    b.image->Draw(&dc, place);
  }
  const int mode = dc.SetBkMode(TRANSPARENT);
  const COLORREF colour = dc.GetTextColor();
  CFont* font = dc.GetCurrentFont();
  for (const Text& t : texts_) {
    dc.SelectObject(t.font.get());
    const unsigned format = t.text->format | DT_SINGLELINE | DT_NOPREFIX;
    CRect rect = t.text->rect;
    rect.OffsetRect(origin);
    if (t.text->outlined) {
      dc.SetTextColor(res::kOutlineColour);
      for (CPoint d : kRing) {
        CRect ring = rect;
        ring.OffsetRect(d);
        dc.DrawText(t.translated, &ring, format);
      }
    }
    dc.SetTextColor(t.text->colour);
    dc.DrawText(t.translated, &rect, format);
  }
  if (font) dc.SelectObject(font);
  dc.SetTextColor(colour);
  dc.SetBkMode(mode);
}

}  // namespace controls
