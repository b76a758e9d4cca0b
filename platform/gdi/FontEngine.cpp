#include "platform/gdi/FontEngine.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

namespace gdi {

namespace {

// The one CJK face of every Chinese family name (and of the dialog font), and the Latin face
// of Latin runs. A sans CJK face stays legible at the 9 and 10 point sizes of the menus and
// function buttons, and sits well beside the Latin sans face of "CPI切换" or "Ctrl+C". The
// Latin face has the widths of the one the dialogs were laid out for ("Shift +" fits its
// check box); fontconfig gives the nearest sans face where it is not installed.
constexpr std::string_view kCjkFamily = "WenQuanYi Zen Hei";
constexpr std::string_view kLatinFamily = "Liberation Sans";
constexpr int kDefaultEmPixels = 12;
// Below the CJK radicals: Latin, Greek, Cyrillic, general punctuation, arrows and symbols.
// Full-width forms and CJK punctuation lie above and stay with the CJK face.
constexpr char32_t kFirstCjkCodePoint = 0x2E80;
constexpr int kBoldWeight = 600;

// The programs ask for these families by their Chinese (or legacy dialog) names.
constexpr std::string_view kCjkNames[] = {"宋体", "新宋体", "SimSun",       "楷体",           "楷体_GB2312",
                                          "隶书", "",       "MS Shell Dlg", "MS Shell Dlg 2", "System"};

struct Match {
  std::string file;
  int index = 0;
};

std::optional<Match> MatchFamily(FcConfig* config, const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  const bool cjk = FontEngine::IsCjkFamily(family);
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(cjk ? "zh-cn" : "en"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return std::nullopt;
  Match m;
  FcChar8* file = nullptr;
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) m.file = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
  FcPatternDestroy(found);
  if (m.file.empty()) return std::nullopt;
  return m;
}

// FreeType reads the file through these, a piece at a time; a count of 0 is a seek.
unsigned long ReadFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  if (count == 0) return offset > stream->size ? 1 : 0;
  const int fd = static_cast<int>(stream->descriptor.value);
  unsigned long done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<unsigned long>(n);
  }
  return done;
}

void CloseFontFile(FT_Stream stream) {
  if (stream->descriptor.value >= 0) ::close(static_cast<int>(stream->descriptor.value));
  stream->descriptor.value = -1;
}

}  // namespace

struct FontEngine::Library {
  FT_Library ft = nullptr;
  FcConfig* fc = nullptr;
};

// One font file (one face of it), open for the whole process. FreeType faces are not safe
// across threads: every use of `face` holds `mutex`.
struct FontEngine::FaceFile {
  std::mutex mutex;
  FT_Face face = nullptr;
  FT_StreamRec stream{};
  std::string family;
  ~FaceFile() {
    if (face) {
      FT_Done_Face(face);  // closes the stream
    } else {
      CloseFontFile(&stream);
    }
  }
};

// A face at this font's size.
struct Font::SizedFace {
  std::shared_ptr<FontEngine::FaceFile> file;
  FT_Size size = nullptr;
  ~SizedFace() {
    if (!size) return;
    std::lock_guard lock(file->mutex);
    FT_Done_Size(size);
  }
  // Call with file->mutex held.
  FT_Face Activate() const {
    FT_Activate_Size(size);
    return file->face;
  }
  FT_UInt IndexOf(char32_t codePoint) const {
    std::lock_guard lock(file->mutex);
    return FT_Get_Char_Index(file->face, codePoint);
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
  facesByFamily_.clear();
  facesByFile_.clear();
  if (library_->fc) FcConfigDestroy(library_->fc);
  if (library_->ft) FT_Done_FreeType(library_->ft);
}

std::string FontEngine::MapFamily(std::string_view family) {
  for (std::string_view name : kCjkNames) {
    if (name == family) return std::string(kCjkFamily);
  }
  return std::string(family);
}

bool FontEngine::IsCjkFamily(std::string_view mappedFamily) { return mappedFamily == kCjkFamily; }

bool FontEngine::IsChineseName(std::string_view family) {
  return std::find(std::begin(kCjkNames), std::end(kCjkNames), family) != std::end(kCjkNames);
}

int FontEngine::PointsToPixels(double points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

std::size_t FontEngine::OpenFaceFiles() const {
  std::lock_guard lock(mutex_);
  return facesByFile_.size();
}

std::shared_ptr<FontEngine::FaceFile> FontEngine::FaceOf(const std::string& family) {
  // Called with mutex_ held.
  if (auto it = facesByFamily_.find(family); it != facesByFamily_.end()) return it->second;
  std::shared_ptr<FaceFile> result;
  if (auto match = MatchFamily(library_->fc, family)) {
    const auto key = std::make_pair(match->file, match->index);
    if (auto it = facesByFile_.find(key); it != facesByFile_.end()) {
      result = it->second;
    } else {
      auto file = std::make_shared<FaceFile>();
      file->stream.descriptor.value = ::open(match->file.c_str(), O_RDONLY | O_CLOEXEC);
      struct stat st {};
      if (file->stream.descriptor.value >= 0 && ::fstat(static_cast<int>(file->stream.descriptor.value), &st) == 0) {
        file->stream.size = static_cast<unsigned long>(st.st_size);
        file->stream.read = ReadFontFile;
        file->stream.close = CloseFontFile;
        FT_Open_Args args{};
        args.flags = FT_OPEN_STREAM;
        args.stream = &file->stream;
        if (FT_Open_Face(library_->ft, &args, match->index, &file->face) != 0) file->face = nullptr;
      }
      if (file->face) {
        file->family = file->face->family_name ? file->face->family_name : "";
        facesByFile_[key] = file;
        result = file;
      }
    }
  }
  facesByFamily_[family] = result;  // a family with no face is not asked for again
  return result;
}

std::shared_ptr<Font> FontEngine::Open(const LOGFONT& description) {
  std::lock_guard lock(mutex_);
  if (!library_->ft || !library_->fc) return nullptr;
  const std::string family = MapFamily(description.lfFaceName);
  const auto key = std::make_tuple(family, description.lfHeight, description.lfWidth, description.lfWeight);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;

  std::shared_ptr<FaceFile> file = FaceOf(family);
  // A Chinese name draws Latin runs from the Latin face; a family asked for by its own name
  // (artgen's) draws everything it has itself.
  bool cjk = IsChineseName(description.lfFaceName);
  if (!file && !cjk) {
    file = FaceOf(std::string(kCjkFamily));
    cjk = true;
  }
  if (!file) return nullptr;

  std::shared_ptr<Font> font(new Font(*this));
  font->asked_ = description;
  font->mainIsCjk_ = cjk;
  font->bold_ = description.lfWeight >= kBoldWeight;
  font->family_ = file->family;
  std::lock_guard faceLock(file->mutex);
  FT_Face face = file->face;
  int em = kDefaultEmPixels;
  if (description.lfHeight < 0) {
    em = -description.lfHeight;
  } else if (description.lfHeight > 0 && face->units_per_EM > 0 && face->ascender - face->descender > 0) {
    // A positive height is the cell height: ascent plus descent.
    em = static_cast<int>(std::lround(static_cast<double>(description.lfHeight) * face->units_per_EM /
                                      (face->ascender - face->descender)));
  }
  em = std::clamp(em, 1, 512);
  font->emPixels_ = em;
  auto sized = std::make_unique<Font::SizedFace>();
  sized->file = file;
  if (FT_New_Size(face, &sized->size) != 0) return nullptr;
  FT_Activate_Size(sized->size);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));

  FontMetrics& m = font->metrics_;
  m.emPixels = em;
  m.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  m.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
  m.height = m.ascent + m.descent;
  m.maxWidth = static_cast<int>((face->size->metrics.max_advance + 63) >> 6);
  // The average width from this face's own "x": measuring must not open the Latin face.
  m.averageWidth = em / 2;
  if (FT_Load_Char(face, U'x', FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0) {
    m.averageWidth = static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
  font->main_ = std::move(sized);
  fonts_[key] = font;
  return font;
}

Font::Font(FontEngine& engine) : engine_(engine) {}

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

std::string Font::FamilyFor(char32_t codePoint) {
  std::lock_guard lock(mutex_);
  auto [first, other] = FacesFor(codePoint);
  for (SizedFace* f : {first, other}) {
    if (f && f->IndexOf(codePoint) != 0) return f->file->family;
  }
  return family_;
}

std::shared_ptr<Font> Font::Scaled(int scale) {
  if (scale <= 1) return nullptr;
  std::lock_guard lock(mutex_);
  if (auto it = scaled_.find(scale); it != scaled_.end()) return it->second;
  // The em this font has, times the scale: a cell height asked for becomes the em it gave.
  LOGFONT description = asked_;
  description.lfHeight = -emPixels_ * scale;
  description.lfWidth = asked_.lfWidth * scale;
  auto font = engine_.Open(description);
  scaled_[scale] = font;
  return font;
}

Font::SizedFace* Font::Second() {
  // Called with mutex_ held.
  if (secondTried_) return second_.get();
  secondTried_ = true;
  std::shared_ptr<FontEngine::FaceFile> file;
  {
    std::lock_guard lock(engine_.mutex_);
    file = engine_.FaceOf(std::string(mainIsCjk_ ? kLatinFamily : kCjkFamily));
  }
  if (!file || file == main_->file) return nullptr;
  auto sized = std::make_unique<SizedFace>();
  sized->file = file;
  std::lock_guard lock(file->mutex);
  if (FT_New_Size(file->face, &sized->size) != 0) return nullptr;
  FT_Activate_Size(sized->size);
  FT_Set_Pixel_Sizes(file->face, 0, static_cast<FT_UInt>(emPixels_));
  second_ = std::move(sized);
  return second_.get();
}

std::pair<Font::SizedFace*, Font::SizedFace*> Font::FacesFor(char32_t codePoint) {
  const bool latin = codePoint < kFirstCjkCodePoint;
  if (mainIsCjk_ && latin) return {Second(), main_.get()};
  // The second face is opened only when the main one lacks the glyph.
  return {main_.get(), nullptr};
}

Glyph Font::Render(char32_t codePoint) {
  Glyph g;
  if (codePoint < 0x20 || codePoint == 0x7F) return g;
  auto [first, other] = FacesFor(codePoint);
  SizedFace* chosen = nullptr;
  FT_UInt index = 0;
  for (SizedFace* f : {first, other}) {
    if (f && (index = f->IndexOf(codePoint)) != 0) {
      chosen = f;
      break;
    }
  }
  if (!chosen && !other && first == main_.get()) {
    if (SizedFace* second = Second(); second && (index = second->IndexOf(codePoint)) != 0) chosen = second;
  }
  if (!chosen) {
    chosen = main_.get();  // the face's own "missing" glyph
    index = 0;
  }
  std::lock_guard lock(chosen->file->mutex);
  FT_Face face = chosen->Activate();
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return g;
  if (bold_) FT_GlyphSlot_Embolden(face->glyph);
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
