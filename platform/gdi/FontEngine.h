#pragma once
// Fonts over FreeType and fontconfig. A gdi::Font is one family at one pixel size with its
// glyph cache; the engine hands out shared fonts, so every CFont asking for the same family
// and size reuses the glyphs already rendered. Glyphs are rendered as 8-bit coverage
// (grayscale anti-aliasing) from outlines, never from embedded bitmaps.
//
// Memory: every Chinese family name the programs use maps to one CJK face, and Latin text
// is drawn from one Latin face (a CJK font's Latin letters are made for CJK text: its "l"
// reads as "1"). Each font file is opened once for the whole process, when a text first
// needs it, and shared by every size; it is read through a file descriptor as FreeType asks
// for its tables and glyphs, never mapped whole, so what stays resident is what the texts
// used.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gdi/FontDescription.h"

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
  // The family of the face the font was asked for, as fontconfig matched it ("WenQuanYi Zen Hei").
  const std::string& Family() const { return family_; }
  // The rendered glyph of a code point, from the cache after the first use. Latin code points
  // of a Chinese family come from the Latin face; a code point a face lacks comes from the
  // other face; control characters are empty and zero-wide.
  const Glyph& GlyphFor(char32_t codePoint);
  int Advance(char32_t codePoint) { return GlyphFor(codePoint).advance; }
  std::size_t CachedGlyphs() const;
  // The family of the face a code point is drawn from (opening that face if needed).
  std::string FamilyFor(char32_t codePoint);
  // The same font at `scale` (> 1) times its pixel size, for drawing on a surface of that
  // scale; kept once made. Null when it cannot be opened.
  std::shared_ptr<Font> Scaled(int scale);

private:
  friend class FontEngine;
  struct SizedFace;
  explicit Font(FontEngine& engine);
  Glyph Render(char32_t codePoint);
  // The face to try first for a code point, and the other one; either may be null.
  std::pair<SizedFace*, SizedFace*> FacesFor(char32_t codePoint);
  SizedFace* Second();

  FontEngine& engine_;
  std::unique_ptr<SizedFace> main_;    // the face of the family asked for
  std::unique_ptr<SizedFace> second_;  // opened on first need: the Latin face beside the CJK
                                       // face, the CJK face beside any other
  bool mainIsCjk_ = false;
  bool secondTried_ = false;
  int emPixels_ = 0;
  bool bold_ = false;
  LOGFONT asked_;  // what the font was opened for
  std::map<int, std::shared_ptr<Font>> scaled_;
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
  // LOGFONT; height 0 gives 12 pixels. A weight of 600 or more is drawn emboldened.
  std::shared_ptr<Font> Open(const LOGFONT& description);
  // The family fontconfig is asked for: the Chinese family names of the programs (and the
  // dialog font) map to the one CJK family, everything else is asked for as given.
  static std::string MapFamily(std::string_view family);
  // True for the family MapFamily gives every Chinese name.
  static bool IsCjkFamily(std::string_view mappedFamily);
  // True for the Chinese (and dialog) family names the programs use.
  static bool IsChineseName(std::string_view family);
  // Pixels of a point size at 96 DPI (10 pt -> 13 px, rounded to nearest).
  static int PointsToPixels(double points);
  // Font files open now (each once, whatever the number of fonts and sizes using it).
  std::size_t OpenFaceFiles() const;

private:
  friend class Font;
  struct Library;
  struct FaceFile;
  // The face fontconfig matches for a family, opened once; null when there is none.
  std::shared_ptr<FaceFile> FaceOf(const std::string& family);

  std::unique_ptr<Library> library_;
  mutable std::mutex mutex_;
  std::map<std::tuple<std::string, int, int, int>, std::shared_ptr<Font>> fonts_;
  std::map<std::string, std::shared_ptr<FaceFile>> facesByFamily_;
  std::map<std::pair<std::string, int>, std::shared_ptr<FaceFile>> facesByFile_;
};

}  // namespace gdi
