// Text output of the device context: single lines and simple line lists, measured and
// drawn with the selected font.
#include <algorithm>

#include "platform/gdi/Blend.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/TextProbe.h"
#include "platform/sys/Utf8.h"

namespace {

constexpr std::u32string_view kEllipsis = U"...";

// Sums the advances of the logical font, so the result is in logical pixels; code that draws on
// the surface multiplies it by the scale.
int Width(gdi::Font& font, std::u32string_view text) {
  int w = 0;
  for (char32_t c : text) w += font.Advance(c);
  return w;
}

// Removes the mnemonic markers: "&&" shows one ampersand, "&x" shows x.
std::u32string StripPrefixes(std::u32string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Steps over the marker and copies whatever follows, so the second ampersand of a pair is
    // never taken for a marker itself. A lone ampersand at the very end has nothing to mark and is
    // kept.
    if (text[i] == U'&' && i + 1 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

// The longest head of the line that fits `width` together with the ellipsis.
std::u32string CutWithEllipsis(gdi::Font& font, std::u32string_view line, int width) {
  // The ellipsis is reserved before any character is taken. With 5-pixel characters, a 6-pixel
  // ellipsis and a width of 20, two characters stay (10 + 6), since a third would need 21. If not
  // even the ellipsis fits, it is still returned alone.
  const int ellipsis = Width(font, kEllipsis);
  int used = 0;
  std::size_t keep = 0;
  while (keep < line.size() && used + font.Advance(line[keep]) + ellipsis <= width) used += font.Advance(line[keep++]);
  std::u32string out(line.substr(0, keep));
  out += kEllipsis;
  return out;
}

// Splits at line feeds and, when wrapping, before the character that would overflow
// (preferring the last space of the line).
std::vector<std::u32string> SplitLines(gdi::Font& font, std::u32string_view text, bool wrap, int width) {
  std::vector<std::u32string> lines;
  std::u32string current;
  int used = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'\r') continue;
    if (c == U'\n') {
      lines.push_back(std::move(current));
      current.clear();
      used = 0;
      continue;
    }
    const int advance = font.Advance(c);
    // An empty line takes its character whatever the width, so a rectangle narrower than one
    // character still gets one per line.
    if (wrap && !current.empty() && used + advance > width) {
      const std::size_t space = current.find_last_of(U' ');
      // A space at position 0 is no break point: cutting there would put out an empty line.
      if (space != std::u32string::npos && space > 0) {
        // The space at the break belongs to neither line. With 10-pixel characters and a width of
        // 45, "ab cd" overflows at "d": "ab" is put out, "c" is carried over, and "d" then joins
        // it.
        std::u32string rest = current.substr(space + 1);
        current.resize(space);
        lines.push_back(std::move(current));
        current = std::move(rest);
      } else {
        lines.push_back(std::move(current));
        current.clear();
      }
      used = Width(font, current);
      // A space that overflows with nothing carried over is swallowed, so the new line does not
      // start with it.
      if (c == U' ' && current.empty()) continue;
    }
    current.push_back(c);
    used += advance;
  }
  // Runs even when nothing is pending: empty text gives one empty line, and a final line feed adds
  // one.
  lines.push_back(std::move(current));
  return lines;
}

}  // namespace

void CDC::ReportLine(gdi::Font& font, std::u32string_view line, int width, int x, const CRect& surfaceClip,
                     bool ellipsis) const {
  gdi::TextProbe* probe = gdi::TextProbe::Installed();
  if (!probe) return;
  // Where the line may show: the rectangle that clips it and the window's visible area.
  CRect room;
  room.IntersectRect(surfaceClip, effectiveClip_.Bounds());
  gdi::DrawnLine drawn{sys::EncodeUtf8(line), font.Family(), width, room.Width(), ellipsis};
  drawn.cut = x < room.left || x + width > room.right;
  probe->Drawn(drawn);
}

// May return null when the engine has no usable face, so callers check it. The shared pointer
// keeps the font alive while they use it.
std::shared_ptr<gdi::Font> CDC::CurrentFont() const {
  if (state_.fontValue) return state_.fontValue;
  return gdi::FontEngine::Shared().Open(LOGFONT{});
}

// Takes x and top in surface pixels, while the font measures in logical ones. The background of
// the whole line is filled before the first glyph, so no glyph's overhang is wiped by its
// neighbour's box.
void CDC::DrawTextLine(gdi::Font& font, std::u32string_view text, int x, int top, const CRect& surfaceClip) {
  if (!surface_) return;
  std::vector<CRect> clip;
  for (const CRect& c : effectiveClip_.Rects()) {
    CRect r;
    if (r.IntersectRect(c, surfaceClip)) clip.push_back(r);
  }
  if (clip.empty()) return;
  const int s = scale_;
  if (state_.bkMode == OPAQUE) {
    const CRect box(x, top, x + Width(font, text) * s, top + font.Metrics().height * s);
    const gdi::Pixel p = gdi::PixelForDepth(state_.bkColor, surface_->Depth());
    for (const CRect& c : clip) {
      CRect r;
      if (!r.IntersectRect(box, c)) continue;
      for (int y = r.top; y < r.bottom; ++y) std::fill_n(surface_->Row(y) + r.left, r.Width(), p);
    }
  }
  // The glyphs of a larger scale come from the font at that size; where each stands, and so
  // every measure of the line, is the logical font's.
  std::shared_ptr<gdi::Font> scaled = s > 1 ? font.Scaled(s) : nullptr;
  gdi::Font& glyphs = scaled ? *scaled : font;
  // The larger font's own ascent is used because ascents are rounded up: 10.3 becomes 11, doubled
  // 22, while the font at twice the size gives 21.
  const int baseline = top + (scaled ? glyphs.Metrics().ascent : font.Metrics().ascent * s);
  int pen = x;
  for (char32_t c : text) {
    const gdi::Glyph& g = glyphs.GlyphFor(c);
    if (!g.coverage.empty()) {
      gdi::BlendCoverage(*surface_, pen + g.left, baseline - g.top, g.coverage.data(), g.width, g.height, g.width,
                         state_.textColor, clip);
    }
    // Advancing by the logical width keeps the drawn line as long as it was measured. If a logical
    // advance is 7 and the double-size glyph's is 13, the pen moves 14; using 13 would end ten
    // characters 10 pixels short.
    pen += s == 1 ? g.advance : font.Advance(c) * s;
  }
}

int CDC::DrawText(std::string_view text, LPRECT rect, unsigned format) {
  if (!rect) return 0;
  auto font = CurrentFont();
  if (!font) return 0;
  std::u32string decoded = sys::DecodeUtf8(text);
  // Markers go before splitting and measuring, so they take up no width.
  if (!(format & DT_NOPREFIX)) decoded = StripPrefixes(decoded);
  const int lineHeight = font->Metrics().height;
  const bool single = (format & DT_SINGLELINE) != 0;

  std::vector<std::u32string> lines;
  if (single) {
    // Breaks are deleted, not turned into spaces: "a", line feed, "b" is drawn as "ab".
    std::erase_if(decoded, [](char32_t c) { return c == U'\r' || c == U'\n'; });
    lines.push_back(std::move(decoded));
  } else {
    lines = SplitLines(*font, decoded, (format & DT_WORDBREAK) != 0, rect->Width());
  }
  // What the text probe is told: each line as asked for, before an ellipsis cuts it.
  std::vector<std::pair<std::u32string, bool>> asked;
  const bool probed = !(format & DT_CALCRECT) && gdi::TextProbe::Installed();
  if (probed) {
    // Entries run parallel to the lines; the ellipsis step replaces lines in place and keeps their
    // number, so one index serves both.
    for (const auto& line : lines) asked.emplace_back(line, false);
  }
  if (format & DT_END_ELLIPSIS) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (Width(*font, lines[i]) <= rect->Width()) continue;
      lines[i] = CutWithEllipsis(*font, lines[i], rect->Width());
      if (probed) asked[i].second = true;
    }
  }
  const int total = lineHeight * static_cast<int>(lines.size());

  // Measuring comes after wrapping and cutting, which use the width passed in. Only the right and
  // bottom edges are changed, and nothing is drawn.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const auto& line : lines) widest = std::max(widest, Width(*font, line));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }

  int top = rect->top;
  if (single && (format & DT_VCENTER)) {
    // For a rectangle from 10 to 40 and a line height of 12, the line starts at (50 - 12) / 2 = 19
    // and ends at 31.
    top = (rect->top + rect->bottom - lineHeight) / 2;
  } else if (single && (format & DT_BOTTOM)) {
    top = rect->bottom - lineHeight;
  }
  // Even with DT_NOCLIP, drawing stays inside the context's effective clip, which DrawTextLine
  // applies to each line.
  CRect clip = (format & DT_NOCLIP) ? (surface_ ? surface_->Bounds() : CRect()) : ToSurface(*rect);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u32string& line = lines[i];
    const int width = Width(*font, line);
    int x = rect->left;
    if (format & DT_CENTER) {
      x = (rect->left + rect->right - width) / 2;
    } else if (format & DT_RIGHT) {
      x = rect->right - width;
    }
    const CPoint at = ToSurface(x, top);
    if (probed) ReportLine(*font, asked[i].first, Width(*font, asked[i].first), at.x, clip, asked[i].second);
    DrawTextLine(*font, line, at.x, at.y, clip);
    top += lineHeight;
  }
  // By now top is the lower edge of the line, so a centred or bottom-aligned line returns its
  // distance from the rectangle's top: 31 - 10 = 21 in the example above, not 12.
  return single && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top : total;
}

bool CDC::TextOut(int x, int y, std::string_view text) {
  auto font = CurrentFont();
  if (!font || !surface_) return false;
  const CPoint at = ToSurface(x, y);
  const std::u32string decoded = sys::DecodeUtf8(text);
  if (gdi::TextProbe::Installed()) ReportLine(*font, decoded, Width(*font, decoded), at.x, surface_->Bounds(), false);
  DrawTextLine(*font, decoded, at.x, at.y, surface_->Bounds());
  return true;
}

// Measures the text as one line: ampersands count as characters and line breaks add no height,
// unlike in DrawText.
CSize CDC::GetTextExtent(std::string_view text) const {
  auto font = CurrentFont();
  if (!font) return {};
  return {Width(*font, sys::DecodeUtf8(text)), font->Metrics().height};
}

bool CDC::GetTextMetrics(TEXTMETRIC* metrics) const {
  auto font = CurrentFont();
  if (!font || !metrics) return false;
  const gdi::FontMetrics& m = font->Metrics();
  *metrics = TEXTMETRIC{};
  metrics->tmHeight = m.height;
  metrics->tmAscent = m.ascent;
  metrics->tmDescent = m.descent;
  // The part of the cell beyond the em: a height of 15 with an em of 12 gives 3. A cell smaller
  // than the em gives 0.
  metrics->tmInternalLeading = std::max(0, m.height - m.emPixels);
  metrics->tmAveCharWidth = m.averageWidth;
  metrics->tmMaxCharWidth = m.maxWidth;
  return true;
}
