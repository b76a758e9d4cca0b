#pragma once
// Fonts over FreeType and fontconfig. A gdi::Font is one face at one pixel size with its
// glyph cache; the engine hands out shared fonts, so every CFont asking for the same family
// and size reuses the glyphs already rendered. Glyphs are rendered as 8-bit coverage
// (grayscale anti-aliasing) from outlines, never from embedded bitmaps.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Font.h"

namespace gdi {

struct Glyph {
  int left = 0;  // from the pen position to the first column
  int top = 0;   // from the baseline up to the first row
  int width = 0;
  int height = 0;
  int advance = 0;                     // pixels
  std::vector<std::uint8_t> coverage;  // width x height, rows packed
};

struct FontMetrics {
  int emPixels = 0;
  int ascent = 0;
  int descent = 0;
  int height = 0;  // ascent + descent
  int averageWidth = 0;
  int maxWidth = 0;
};

class FontEngine;

class Font {
public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontMetrics& Metrics() const { return metrics_; }
  // The family that fontconfig matched, e.g. "AR PL UMing CN".
  const std::string& Family() const { return family_; }
  // The rendered glyph of a code point, from the cache after the first use. Code points the
  // face lacks come from the fallback face; control characters are empty and zero-wide.
  const Glyph& GlyphFor(char32_t codePoint);
  int Advance(char32_t codePoint) { return GlyphFor(codePoint).advance; }
  std::size_t CachedGlyphs() const;

private:
  friend class FontEngine;
  struct Face;
  Font() = default;
  Glyph Render(char32_t codePoint);

  std::unique_ptr<Face> primary_;
  std::unique_ptr<Face> fallback_;
  FontMetrics metrics_;
  std::string family_;
  mutable std::mutex mutex_;
  std::unordered_map<char32_t, Glyph> cache_;
};

class FontEngine {
public:
  // The fonts of this process. Font files are a resource of the machine, shared by every
  // window and thread, so one engine serves them all.
  static FontEngine& Shared();

  FontEngine();
  ~FontEngine();
  FontEngine(const FontEngine&) = delete;
  FontEngine& operator=(const FontEngine&) = delete;

  // A font for the description; null when no font at all can be found. Height rules as in
  // LOGFONT; height 0 gives 12 pixels.
  std::shared_ptr<Font> Open(const LOGFONT& description);
  // The family fontconfig is asked for: the Chinese family names of the programs map to
  // the installed CJK fonts, everything else is asked for as given.
  static std::string MapFamily(std::string_view family);
  // Pixels of a point size at 96 DPI (10 pt -> 13 px, rounded to nearest).
  static int PointsToPixels(double points);

private:
  struct Library;
  std::unique_ptr<Library> library_;
  std::mutex mutex_;
  std::map<std::tuple<std::string, int, int, int>, std::shared_ptr<Font>> fonts_;
};

}  // namespace gdi
