/*
 * Turns the different ways of asking for a font into one LOGFONT, which CreateFontIndirect opens
 * through the shared engine and keeps beside the resulting font.
 */
#include "platform/gdi/Font.h"

#include "platform/gdi/FontEngine.h"

bool CFont::CreatePointFont(int pointSizeTenths, std::string_view faceName, CDC* dc) {
  LOGFONT d;
  // The minus sign asks for an em height instead of a cell height: 100 tenths are 10 points, 13.33
  // pixels, so -13.
  d.lfHeight = -gdi::FontEngine::PointsToPixels(pointSizeTenths / 10.0);
  d.lfFaceName = std::string(faceName);
  return CreateFontIndirect(&d);
}

bool CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, std::uint8_t italic,
                       std::uint8_t underline, std::uint8_t strikeOut, std::uint8_t charSet, std::uint8_t outPrecision,
                       std::uint8_t clipPrecision, std::uint8_t quality, std::uint8_t pitchAndFamily,
                       std::string_view faceName) {
  LOGFONT d;
  d.lfHeight = height;
  d.lfWidth = width;
  d.lfWeight = weight;
  d.lfItalic = italic != 0;
  d.lfUnderline = underline != 0;
  d.lfFaceName = std::string(faceName);
  return CreateFontIndirect(&d);
}

bool CFont::CreateFontIndirect(const LOGFONT* description) {
  if (!description) return false;
  auto font = gdi::FontEngine::Shared().Open(*description);
  if (!font) return false;
  // Stored only after the open succeeded, so a failed call leaves the previous font and
  // description in place.
  description_ = *description;
  font_ = std::move(font);
  return true;
}

bool CFont::GetLogFont(LOGFONT* description) const {
  if (!font_ || !description) return false;
  *description = description_;
  return true;
}

bool CFont::DeleteObject() {
  const bool was = font_ != nullptr;
  // Drops only this object's reference; the engine's own cache still holds the font.
  font_.reset();
  description_ = LOGFONT();
  return was;
}
