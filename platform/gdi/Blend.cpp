/*
 * Combines source pixels, a brush colour or a glyph mask into a surface one row segment at a time,
 * by bitwise operations or alpha arithmetic. RasterBlit and AlphaBlendBlit copy the source first
 * if it is also the destination, then build a SourceMap that pairs destination pixels with source
 * pixels and limits the area to those that have one. ForEachSegment cuts the area by the clip
 * rectangles and hands each row piece to a loop specialised by template. Nothing here cuts the
 * area to the destination's own bounds, so the clip rectangles must lie inside the destination
 * surface.
 */
#include "platform/gdi/Blend.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
// The AVX2 loop is built for every x86-64 target, whatever the compiler flags, and
// PickPremultipliedRow decides at run time whether it may be called.
#define GDI_HAVE_AVX2_KERNEL 1
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gdi {
namespace {

// Colour tests and monochrome pixels go by the low three bytes; the fourth is masked off.
constexpr Pixel kRgbMask = 0x00FFFFFFu;

// Which source pixel feeds each destination pixel: offsets when the sizes match, tables
// when stretching (nearest pixel, sampled at pixel centres).
struct SourceMap {
  // One differing dimension is enough: both axes then go through the tables, even the one whose
  // length matches.
  bool stretched = false;
  // Added to a destination coordinate to get the source one; unused when stretching.
  int offsetX = 0;
  int offsetY = 0;
  std::vector<int> xs;  // indexed by x - destRect.left
  std::vector<int> ys;  // indexed by y - destRect.top
  CRect valid;          // destination pixels with a source pixel inside the source surface

  SourceMap(const CRect& destRect, const CRect& sourceRect, const CRect& sourceBounds) {
    stretched = destRect.Width() != sourceRect.Width() || destRect.Height() != sourceRect.Height();
    if (!stretched) {
      offsetX = sourceRect.left - destRect.left;
      offsetY = sourceRect.top - destRect.top;
      // Moves the source bounds into destination coordinates. With destination left 10 and source
      // left 4 the offset is -6, so a source spanning 0..20 covers destination 6..26, and the
      // intersection with destRect is what can be drawn.
      CRect src = sourceBounds;
      src.OffsetRect(-offsetX, -offsetY);
      valid.IntersectRect(destRect, src);
      return;
    }
    xs = Table(destRect.Width(), sourceRect.left, sourceRect.Width());
    ys = Table(destRect.Height(), sourceRect.top, sourceRect.Height());
    auto [x0, x1] = ValidRange(xs, sourceBounds.left, sourceBounds.right);
    auto [y0, y1] = ValidRange(ys, sourceBounds.top, sourceBounds.bottom);
    valid = CRect(destRect.left + x0, destRect.top + y0, destRect.left + x1, destRect.top + y1);
    if (valid.IsRectEmpty()) valid = CRect();
    // The tables start at the edge of the full destination rectangle, not of the valid part, so
    // lookups subtract this origin.
    originX = destRect.left;
    originY = destRect.top;
  }

  int SourceY(int y) const { return stretched ? ys[y - originY] : y + offsetY; }

  // Pointer to the source pixels feeding destination [x0, x0 + n) of one row; gathers into
  // `buffer` when stretching.
  const Pixel* Row(const Surface& source, int y, int x0, int n, std::vector<Pixel>& buffer) const {
    // Precondition: the row and the segment lie within `valid`. Outside it the tables and offsets
    // can point beyond the source surface.
    const Pixel* row = source.Row(SourceY(y));
    // Unstretched rows are read in place. The result then points into the source itself, so
    // callers must not write through it; a gathered row lasts only until the next call with the
    // same buffer.
    if (!stretched) return row + x0 + offsetX;
    buffer.resize(static_cast<std::size_t>(n));
    const int* map = xs.data() + (x0 - originX);
    for (int i = 0; i < n; ++i) buffer[i] = row[map[i]];
    return buffer.data();
  }

private:
  // Computes floor((i + 0.5) * sourceLength / destLength) in integers. Shrinking 4 pixels to 2
  // picks 1 and 3; growing 2 to 4 picks 0, 0, 1, 1. The 64-bit product keeps large sizes from
  // overflowing, and destLength is not zero because the blits return early on an empty
  // destination.
  static std::vector<int> Table(int destLength, int sourceStart, int sourceLength) {
    std::vector<int> t(static_cast<std::size_t>(destLength));
    for (int i = 0; i < destLength; ++i) {
      t[i] = sourceStart + static_cast<int>(((2LL * i + 1) * sourceLength) / (2LL * destLength));
    }
    return t;
  }
  // Returns the half-open index range whose entries lie in [lo, hi). Trimming the two ends is
  // enough because a table never decreases when its source length is positive.
  static std::pair<int, int> ValidRange(const std::vector<int>& t, int lo, int hi) {
    int first = 0;
    int last = static_cast<int>(t.size());
    while (first < last && t[first] < lo) ++first;
    while (last > first && t[last - 1] >= hi) --last;
    return {first, last};
  }

  int originX = 0;
  int originY = 0;
};

// Runs fn(destRow, x0, n, y) over every destination row segment inside the clip.
template <typename Fn>
void ForEachSegment(const CRect& area, std::span<const CRect> clip, Fn&& fn) {
  // A pixel inside two clip rectangles is visited twice, which would undo an XOR or blend a second
  // time, so the rectangles must not overlap. An empty list draws nothing.
  for (const CRect& c : clip) {
    CRect r;
    if (!r.IntersectRect(area, c)) continue;
    for (int y = r.top; y < r.bottom; ++y) fn(r.left, r.Width(), y);
  }
}

// ---- Raster operations ----

struct SameDepth {
  // Besides passing pixels through, this type is the mark by which RasterLoop recognises a plain
  // copy.
  Pixel operator()(Pixel s) const { return s; }
};
// A source pixel counts as one if any bit of its low three bytes is set.
struct MonoToColor {
  Pixel zero, one;
  Pixel operator()(Pixel s) const { return (s & kRgbMask) ? one : zero; }
};
// Only the pixel is masked in the comparison, so `background` must arrive with its fourth byte
// already zero.
struct ColorToMono {
  Pixel background;
  Pixel operator()(Pixel s) const { return (s & kRgbMask) == background ? kRgbMask : 0u; }
};

// In these codes, bit p*4 + s*2 + d holds the result for one brush, source and destination bit.
// 0x66 has bit 1 set (s=0, d=1) and bit 3 clear (s=1, d=1), which is XOR. The operations cover all
// four bytes, and the last branch takes every code not listed above it.
template <std::uint8_t Rop>
inline Pixel ApplyRop(Pixel p, Pixel s, Pixel d) {
  if constexpr (Rop == 0xCC)
    return s;
  else if constexpr (Rop == 0xEE)
    return s | d;
  else if constexpr (Rop == 0x88)
    return s & d;
  else if constexpr (Rop == 0x66)
    return s ^ d;
  else if constexpr (Rop == 0x33)
    return ~s;
  else if constexpr (Rop == 0x55)
    return ~d;
  else if constexpr (Rop == 0xF0)
    return p;
  else if constexpr (Rop == 0x5A)
    return p ^ d;
  else if constexpr (Rop == 0x00)
    return 0u;
  else
    return 0xFFFFFFFFu;  // 0xFF
}

// Must name the same codes as needsSource in RasterBlit: a code listed here but not there would
// reach RasterLoop with a null map.
template <std::uint8_t Rop>
constexpr bool UsesSource() {
  return Rop == 0xCC || Rop == 0xEE || Rop == 0x88 || Rop == 0x66 || Rop == 0x33;
}

template <std::uint8_t Rop, typename Conv, bool MonoDest>
void RasterLoop(Surface& dest, const SourceMap* map, const Surface* source, Pixel pattern, Conv conv,
                std::span<const CRect> clip, const CRect& area) {
  // Shared by all segments, so a stretched blit does not allocate for each row.
  std::vector<Pixel> buffer;
  ForEachSegment(area, clip, [&](int x0, int n, int y) {
    Pixel* d = dest.Row(y) + x0;
    if constexpr (UsesSource<Rop>()) {
      // `map` and `source` are dereferenced only in this branch, so both may be null for
      // operations that ignore the source.
      const Pixel* s = map->Row(*source, y, x0, n, buffer);
      if constexpr (Rop == 0xCC && std::is_same_v<Conv, SameDepth>) {
        std::memmove(d, s, static_cast<std::size_t>(n) * sizeof(Pixel));
      } else {
        for (int i = 0; i < n; ++i) {
          Pixel r = ApplyRop<Rop>(pattern, conv(s[i]), d[i]);
          // Inversions and the all-ones operation set the fourth byte too. Masking keeps
          // monochrome white at 0x00FFFFFF, the form CreateBitmap stores.
          d[i] = MonoDest ? (r & kRgbMask) : r;
        }
      }
    } else {
      for (int i = 0; i < n; ++i) {
        Pixel r = ApplyRop<Rop>(pattern, 0u, d[i]);
        d[i] = MonoDest ? (r & kRgbMask) : r;
      }
    }
  });
}

// Chooses the pixel conversion from the two depths, once per blit, so the inner loop carries no
// depth test.
template <std::uint8_t Rop, bool MonoDest>
void RasterWithSource(Surface& dest, const SourceMap* map, const Surface* source, Pixel pattern,
                      const BlitColors& colors, std::span<const CRect> clip, const CRect& area) {
  const bool monoSource = source && source->IsMonochrome();
  if (source && monoSource && !MonoDest) {
    MonoToColor conv{PixelFromColor(colors.destText), PixelFromColor(colors.destBk)};
    RasterLoop<Rop, MonoToColor, MonoDest>(dest, map, source, pattern, conv, clip, area);
  } else if (source && !monoSource && MonoDest) {
    ColorToMono conv{PixelFromColor(colors.sourceBk) & kRgbMask};
    RasterLoop<Rop, ColorToMono, MonoDest>(dest, map, source, pattern, conv, clip, area);
  } else {
    // Taken when both surfaces are monochrome, when both are colour, and when there is no source
    // at all.
    RasterLoop<Rop, SameDepth, MonoDest>(dest, map, source, pattern, SameDepth{}, clip, area);
  }
}

template <std::uint8_t Rop>
void Raster(Surface& dest, const SourceMap* map, const Surface* source, const BlitColors& colors,
            std::span<const CRect> clip, const CRect& area) {
  // The brush colour is converted to the destination's depth once, before the loops.
  const Pixel pattern = PixelForDepth(colors.pattern, dest.Depth());
  if (dest.IsMonochrome()) {
    RasterWithSource<Rop, true>(dest, map, source, pattern, colors, clip, area);
  } else {
    RasterWithSource<Rop, false>(dest, map, source, pattern, colors, clip, area);
  }
}

// ---- Alpha blending ----

inline Pixel BlendPremultipliedPixel(Pixel s, Pixel d) {
  // With source alpha 128, channel 60 and destination 100, inv is 127, 100 * 127 / 255 rounds to
  // 50, and the result is 110. The clamp below matters when a channel exceeds its own alpha: 200
  // at alpha 0 over 100 would make 300 and carry into the next channel.
  const std::uint32_t inv = 255 - (s >> 24);
  Pixel out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    std::uint32_t v = ((s >> shift) & 0xFF) + MulDiv255((d >> shift) & 0xFF, inv);
    out |= std::min<std::uint32_t>(v, 255) << shift;
  }
  return out;
}

// Alpha shrinks along with the colours, so a premultiplied pixel stays premultiplied.
inline Pixel ScalePixel(Pixel s, std::uint32_t a) {
  Pixel out = 0;
  for (int shift = 0; shift < 32; shift += 8) out |= MulDiv255((s >> shift) & 0xFF, a) << shift;
  return out;
}

// The two products are rounded separately, as in the vector loop, so both give equal pixels. For s
// = 1, d = 2, ca = 130 that is 1 + 1 = 2, although the exact sum is 1.49.
inline Pixel BlendConstantPixel(Pixel s, Pixel d, std::uint32_t ca) {
  const std::uint32_t inv = 255 - ca;
  Pixel out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    std::uint32_t v = MulDiv255((s >> shift) & 0xFF, ca) + MulDiv255((d >> shift) & 0xFF, inv);
    out |= std::min<std::uint32_t>(v, 255) << shift;
  }
  return out;
}

#if defined(__SSE2__)
// round(x * a / 255) on eight 16-bit lanes holding values 0..255.
inline __m128i MulDiv255x8(__m128i x, __m128i a) {
  // The largest sum, 255 * 255 + 128 + 254 = 65407, still fits an unsigned 16-bit lane. The shifts
  // must be logical, since such values have the top bit set.
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
// 255 - alpha of four pixels, spread over the four 16-bit channel lanes of each pixel.
inline void InverseAlpha(__m128i s, __m128i& lo, __m128i& hi) {
  __m128i inv = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
  // Copies the value into the upper half of each 32-bit lane; the unpacks then double each lane.
  // `lo` serves pixels 0 and 1 and `hi` pixels 2 and 3, matching the byte unpacks in the callers.
  inv = _mm_or_si128(inv, _mm_slli_epi32(inv, 16));
  lo = _mm_unpacklo_epi32(inv, inv);
  hi = _mm_unpackhi_epi32(inv, inv);
}
#endif

void BlendPremultipliedRow(Pixel* d, const Pixel* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    // Unaligned loads and stores, because a segment may begin at any x.
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i invLo, invHi;
    InverseAlpha(sv, invLo, invHi);
    const __m128i lo = MulDiv255x8(_mm_unpacklo_epi8(dv, zero), invLo);
    const __m128i hi = MulDiv255x8(_mm_unpackhi_epi8(dv, zero), invHi);
    // The saturating add does the job of the clamp in BlendPremultipliedPixel.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_adds_epu8(sv, _mm_packus_epi16(lo, hi)));
  }
#endif
  // Finishes the last one to three pixels, or the whole row where SSE2 is absent.
  for (; i < n; ++i) d[i] = BlendPremultipliedPixel(s[i], d[i]);
}

#if defined(GDI_HAVE_AVX2_KERNEL)
// The same arithmetic eight pixels at a time, for processors that have AVX2.
__attribute__((target("avx2"))) void BlendPremultipliedRowAvx2(Pixel* d, const Pixel* s, int n) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i c128 = _mm256_set1_epi16(128);
  // A lambda is a function of its own, so it carries the target attribute itself.
  auto mulDiv255 = [&](__m256i x, __m256i a) __attribute__((target("avx2"))) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, a), c128);
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    // The 256-bit unpacks work within each 128-bit half, so sLo holds pixels 0, 1, 4, 5 and sHi 2,
    // 3, 6, 7. The pack below works by halves too and restores the order, so no permute is needed.
    const __m256i sLo = _mm256_unpacklo_epi8(sv, zero);
    const __m256i sHi = _mm256_unpackhi_epi8(sv, zero);
    // Alpha is the fourth 16-bit lane of every pixel; spread it over the pixel's four lanes.
    const __m256i invLo = _mm256_sub_epi16(c255, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sLo, 0xFF), 0xFF));
    const __m256i invHi = _mm256_sub_epi16(c255, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sHi, 0xFF), 0xFF));
    const __m256i lo = mulDiv255(_mm256_unpacklo_epi8(dv, zero), invLo);
    const __m256i hi = mulDiv255(_mm256_unpackhi_epi8(dv, zero), invHi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_adds_epu8(sv, _mm256_packus_epi16(lo, hi)));
  }
  // Up to seven remaining pixels go through the narrower loop.
  BlendPremultipliedRow(d + i, s + i, n - i);
}
#endif

using PremultipliedRowFn = void (*)(Pixel*, const Pixel*, int);

PremultipliedRowFn PickPremultipliedRow() {
#if defined(GDI_HAVE_AVX2_KERNEL)
  // The processor is asked once, on the first call; later calls reuse the answer.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return BlendPremultipliedRowAvx2;
#endif
  return BlendPremultipliedRow;
}

void ScaleRow(Pixel* out, const Pixel* s, int n, std::uint32_t ca) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // `ca` must be within 0..255 for the 16-bit product to fit.
  const __m128i a = _mm_set1_epi16(static_cast<short>(ca));
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i lo = MulDiv255x8(_mm_unpacklo_epi8(sv, zero), a);
    const __m128i hi = MulDiv255x8(_mm_unpackhi_epi8(sv, zero), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) out[i] = ScalePixel(s[i], ca);
}

void BlendConstantRow(Pixel* d, const Pixel* s, int n, std::uint32_t ca) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_set1_epi16(static_cast<short>(ca));
  const __m128i inv = _mm_set1_epi16(static_cast<short>(255 - ca));
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i slo = MulDiv255x8(_mm_unpacklo_epi8(sv, zero), a);
    const __m128i shi = MulDiv255x8(_mm_unpackhi_epi8(sv, zero), a);
    const __m128i dlo = MulDiv255x8(_mm_unpacklo_epi8(dv, zero), inv);
    const __m128i dhi = MulDiv255x8(_mm_unpackhi_epi8(dv, zero), inv);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_adds_epu8(_mm_packus_epi16(slo, shi), _mm_packus_epi16(dlo, dhi)));
  }
#endif
  for (; i < n; ++i) d[i] = BlendConstantPixel(s[i], d[i], ca);
}

// Constant ignores the source's alpha and mixes the fourth byte like a colour channel. PerPixel
// and Both expect premultiplied source pixels.
enum class BlendMode { Constant, PerPixel, Both };

template <BlendMode Mode>
void BlendLoop(Surface& dest, const SourceMap& map, const Surface& source, std::uint32_t ca,
               std::span<const CRect> clip) {
  std::vector<Pixel> gathered;
  std::vector<Pixel> scaled;
  const PremultipliedRowFn blendRow = PickPremultipliedRow();
  ForEachSegment(map.valid, clip, [&](int x0, int n, int y) {
    Pixel* d = dest.Row(y) + x0;
    const Pixel* s = map.Row(source, y, x0, n, gathered);
    if constexpr (Mode == BlendMode::Constant) {
      BlendConstantRow(d, s, n, ca);
    } else if constexpr (Mode == BlendMode::PerPixel) {
      blendRow(d, s, n);
    } else {
      // Scaling goes to a separate buffer because `s` may point straight into the source surface.
      scaled.resize(static_cast<std::size_t>(n));
      ScaleRow(scaled.data(), s, n, ca);
      blendRow(d, scaled.data(), n);
    }
  });
}

}  // namespace

bool RasterBlit(Surface& dest, const CRect& destRect, const Surface* source, const CRect& sourceRect, std::uint8_t rop,
                const BlitColors& colors, std::span<const CRect> clip) {
  // An empty target counts as success, and this comes before the code is checked, so even an
  // unknown operation returns true here.
  if (destRect.IsRectEmpty() || dest.Empty()) return true;
  const bool needsSource = rop == 0xCC || rop == 0xEE || rop == 0x88 || rop == 0x66 || rop == 0x33;
  if (needsSource && (!source || source->Empty())) return false;

  // A blit within one surface reads from a snapshot so overlapping rectangles stay correct.
  Surface snapshot;
  if (needsSource && source == &dest) {
    snapshot = *source;
    source = &snapshot;
  }
  std::optional<SourceMap> map;
  CRect area = destRect;
  if (needsSource) {
    map.emplace(destRect, sourceRect, source->Bounds());
    area = map->valid;
    // A source rectangle entirely outside its surface draws nothing and is not an error.
    if (area.IsRectEmpty()) return true;
  }
  const SourceMap* m = map ? &*map : nullptr;
  // Turns the run-time code into a template argument. A new operation needs a case here and a
  // branch in ApplyRop, and if it reads the source, an entry in both UsesSource and needsSource.
  switch (rop) {
    case 0xCC: Raster<0xCC>(dest, m, source, colors, clip, area); return true;
    case 0xEE: Raster<0xEE>(dest, m, source, colors, clip, area); return true;
    case 0x88: Raster<0x88>(dest, m, source, colors, clip, area); return true;
    case 0x66: Raster<0x66>(dest, m, source, colors, clip, area); return true;
    case 0x33: Raster<0x33>(dest, m, source, colors, clip, area); return true;
    case 0x55: Raster<0x55>(dest, m, source, colors, clip, area); return true;
    case 0xF0: Raster<0xF0>(dest, m, source, colors, clip, area); return true;
    case 0x5A: Raster<0x5A>(dest, m, source, colors, clip, area); return true;
    case 0x00: Raster<0x00>(dest, m, source, colors, clip, area); return true;
    case 0xFF: Raster<0xFF>(dest, m, source, colors, clip, area); return true;
    default: return false;
  }
}

void AlphaBlendBlit(Surface& dest, const CRect& destRect, const Surface& sourceIn, const CRect& sourceRect,
                    std::uint8_t constantAlpha, bool perPixelAlpha, std::span<const CRect> clip) {
  if (destRect.IsRectEmpty() || dest.Empty() || sourceIn.Empty()) return;
  // At constant alpha 0 each destination byte would come out as d * 255 / 255 = d, so there is
  // nothing to draw.
  if (!perPixelAlpha && constantAlpha == 0) return;
  Surface snapshot;
  const Surface* source = &sourceIn;
  if (source == &dest) {
    snapshot = sourceIn;
    source = &snapshot;
  }
  SourceMap map(destRect, sourceRect, source->Bounds());
  if (map.valid.IsRectEmpty()) return;
  if (!perPixelAlpha) {
    BlendLoop<BlendMode::Constant>(dest, map, *source, constantAlpha, clip);
  } else if (constantAlpha == 255) {
    // Scaling by 255 returns each byte unchanged, so that pass is skipped.
    BlendLoop<BlendMode::PerPixel>(dest, map, *source, 255, clip);
  } else {
    BlendLoop<BlendMode::Both>(dest, map, *source, constantAlpha, clip);
  }
}

// Run this once per picture: a second pass multiplies again, taking 200 at alpha 128 first to 100
// and then to 50.
void PremultiplyAlpha(Surface& surface) {
  for (int y = 0; y < surface.Height(); ++y) {
    Pixel* row = surface.Row(y);
    for (int x = 0; x < surface.Width(); ++x) {
      const Pixel p = row[x];
      const std::uint32_t a = p >> 24;
      if (a == 255) continue;
      // Integer division drops the fraction: 201 at alpha 128 is 100.89 and becomes 100, where
      // MulDiv255 would give 101.
      row[x] = MakePixel(static_cast<std::uint8_t>(PixelB(p) * a / 255), static_cast<std::uint8_t>(PixelG(p) * a / 255),
                         static_cast<std::uint8_t>(PixelR(p) * a / 255), static_cast<std::uint8_t>(a));
    }
  }
}

void BlendCoverage(Surface& dest, int x, int y, const std::uint8_t* mask, int maskWidth, int maskHeight, int maskPitch,
                   COLORREF color, std::span<const CRect> clip) {
  const CRect area(x, y, x + maskWidth, y + maskHeight);
  const std::uint32_t cb = static_cast<std::uint32_t>(GetBValue(color));
  const std::uint32_t cg = static_cast<std::uint32_t>(GetGValue(color));
  const std::uint32_t cr = static_cast<std::uint32_t>(GetRValue(color));
  ForEachSegment(area, clip, [&](int x0, int n, int row) {
    Pixel* d = dest.Row(row) + x0;
    // The mask is addressed from the glyph's own corner, so clipping keeps it aligned: a glyph at
    // x = 10 clipped to start at 14 begins with mask column 4.
    const std::uint8_t* m = mask + static_cast<std::size_t>(row - y) * maskPitch + (x0 - x);
    for (int i = 0; i < n; ++i) {
      const std::uint32_t c = m[i];
      if (c == 0) continue;
      const Pixel p = d[i];
      if (c == 255) {
        // Full coverage replaces the colour but keeps the destination's fourth byte.
        d[i] = (p & 0xFF000000u) | PixelFromColor(color);
        continue;
      }
      const std::uint32_t inv = 255 - c;
      // Colour 255 at coverage 64 over 100 gives 64 + 75 = 139. No clamp is needed: each product
      // is at most its weight, and the weights add up to 255.
      d[i] = MakePixel(static_cast<std::uint8_t>(MulDiv255(cb, c) + MulDiv255(PixelB(p), inv)),
                       static_cast<std::uint8_t>(MulDiv255(cg, c) + MulDiv255(PixelG(p), inv)),
                       static_cast<std::uint8_t>(MulDiv255(cr, c) + MulDiv255(PixelR(p), inv)), PixelA(p));
    }
  });
}

}  // namespace gdi
