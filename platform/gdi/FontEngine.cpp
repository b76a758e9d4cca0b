#include "platform/gdi/FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace gdi {

namespace {

constexpr std::string_view kFallbackFamily = "WenQuanYi Zen Hei";
constexpr int kDefaultEmPixels = 12;

struct FamilyAlias {
  std::string_view asked;
  std::string_view installed;
};
// The programs ask for these families by their Chinese (or legacy dialog) names.
constexpr FamilyAlias kAliases[] = {
    {"宋体", "AR PL UMing CN"},
    {"新宋体", "AR PL UMing CN"},
    {"SimSun", "AR PL UMing CN"},
    {"楷体", "AR PL UKai CN"},
    {"楷体_GB2312", "AR PL UKai CN"},
    {"隶书", "AR PL UKai CN"},
    {"MS Shell Dlg", "WenQuanYi Zen Hei"},
    {"MS Shell Dlg 2", "WenQuanYi Zen Hei"},
    {"System", "WenQuanYi Zen Hei"},
    {"", "WenQuanYi Zen Hei"},
};

struct Match {
  std::string file;
  int index = 0;
  std::string family;
};

std::optional<Match> MatchFamily(FcConfig* config, const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return std::nullopt;
  Match m;
  FcChar8* file = nullptr;
  FcChar8* name = nullptr;
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) m.file = reinterpret_cast<const char*>(file);
  if (FcPatternGetString(found, FC_FAMILY, 0, &name) == FcResultMatch) m.family = reinterpret_cast<const char*>(name);
  FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
  FcPatternDestroy(found);
  if (m.file.empty()) return std::nullopt;
  return m;
}

}  // namespace

struct FontEngine::Library {
  FT_Library ft = nullptr;
  FcConfig* fc = nullptr;
};

struct Font::Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

FontEngine& FontEngine::Shared() {
  static FontEngine engine;
  return engine;
}

FontEngine::FontEngine() : library_(std::make_unique<Library>()) {
  if (FT_Init_FreeType(&library_->ft) != 0) library_->ft = nullptr;
  library_->fc = FcInitLoadConfigAndFonts();
}

FontEngine::~FontEngine() {
  fonts_.clear();
  if (library_->fc) FcConfigDestroy(library_->fc);
  if (library_->ft) FT_Done_FreeType(library_->ft);
}

std::string FontEngine::MapFamily(std::string_view family) {
  for (const FamilyAlias& a : kAliases) {
    if (a.asked == family) return std::string(a.installed);
  }
  return std::string(family);
}

int FontEngine::PointsToPixels(double points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

std::shared_ptr<Font> FontEngine::Open(const LOGFONT& description) {
  std::lock_guard lock(mutex_);
  if (!library_->ft || !library_->fc) return nullptr;
  const std::string family = MapFamily(description.lfFaceName);
  const auto key = std::make_tuple(family, description.lfHeight, description.lfWidth, description.lfWeight);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;

  auto openFace = [&](const std::string& name) -> std::unique_ptr<Font::Face> {
    auto match = MatchFamily(library_->fc, name);
    if (!match) return nullptr;
    auto face = std::make_unique<Font::Face>();
    if (FT_New_Face(library_->ft, match->file.c_str(), match->index, &face->face) != 0) return nullptr;
    return face;
  };
  std::shared_ptr<Font> font(new Font());
  font->primary_ = openFace(family);
  font->fallback_ = openFace(std::string(kFallbackFamily));
  if (!font->primary_) std::swap(font->primary_, font->fallback_);
  if (!font->primary_) return nullptr;
  FT_Face face = font->primary_->face;
  font->family_ = face->family_name ? face->family_name : "";

  int em = kDefaultEmPixels;
  if (description.lfHeight < 0) {
    em = -description.lfHeight;
  } else if (description.lfHeight > 0 && face->units_per_EM > 0 && face->ascender - face->descender > 0) {
    // A positive height is the cell height: ascent plus descent.
    em = static_cast<int>(std::lround(static_cast<double>(description.lfHeight) * face->units_per_EM /
                                      (face->ascender - face->descender)));
  }
  em = std::clamp(em, 1, 512);
  for (auto* f : {font->primary_.get(), font->fallback_.get()}) {
    if (f) FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(em));
  }
  FontMetrics& m = font->metrics_;
  m.emPixels = em;
  m.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  m.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  m.height = m.ascent + m.descent;
  m.maxWidth = static_cast<int>((face->size->metrics.max_advance + 63) >> 6);
  m.averageWidth = font->Advance(U'x');
  fonts_[key] = font;
  return font;
}

Font::~Font() = default;

std::size_t Font::CachedGlyphs() const {
  std::lock_guard lock(mutex_);
  return cache_.size();
}

const Glyph& Font::GlyphFor(char32_t codePoint) {
  std::lock_guard lock(mutex_);
  auto it = cache_.find(codePoint);
  if (it != cache_.end()) return it->second;
  return cache_.emplace(codePoint, Render(codePoint)).first->second;
}

Glyph Font::Render(char32_t codePoint) {
  Glyph g;
  if (codePoint < 0x20 || codePoint == 0x7F) return g;
  FT_Face face = primary_->face;
  FT_UInt index = FT_Get_Char_Index(face, codePoint);
  if (index == 0 && fallback_) {
    FT_UInt other = FT_Get_Char_Index(fallback_->face, codePoint);
    if (other != 0) {
      face = fallback_->face;
      index = other;
    }
  }
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return g;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_GlyphSlot slot = face->glyph;
  g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return g;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
  for (int y = 0; y < g.height; ++y) {
    const unsigned char* row = bm.pitch >= 0 ? bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch
                                             : bm.buffer + static_cast<std::ptrdiff_t>(g.height - 1 - y) * -bm.pitch;
    std::memcpy(g.coverage.data() + static_cast<std::size_t>(y) * g.width, row, static_cast<std::size_t>(g.width));
  }
  return g;
}

}  // namespace gdi
