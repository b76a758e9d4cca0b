#include "platform/gdi/Enlarge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace gdi {

namespace {

// The four taps of one output phase: weights of source pixels first - 1 .. first + 2.
struct Taps {
  int offset = 0;  // first tap relative to the source pixel the output pixel lies in
  std::array<float, 4> weight{};
};

// Catmull-Rom at a fractional position t in [0, 1) between the taps 0 and 1.
std::array<float, 4> CatmullRom(float t) {
  const float t2 = t * t, t3 = t2 * t;
  return {(-t3 + 2 * t2 - t) / 2, (3 * t3 - 5 * t2 + 2) / 2, (-3 * t3 + 4 * t2 + t) / 2, (t3 - t2) / 2};
}

// Output pixel scale*i + phase has its centre at source coordinate i + (phase + 0.5)/scale - 0.5.
std::vector<Taps> PhaseTaps(int scale) {
  std::vector<Taps> phases(static_cast<std::size_t>(scale));
  for (int p = 0; p < scale; ++p) {
    const float u = (p + 0.5f) / scale - 0.5f;
    const float base = std::floor(u);
    phases[static_cast<std::size_t>(p)] = {static_cast<int>(base) - 1, CatmullRom(u - base)};
  }
  return phases;
}

constexpr int kChannels = 4;

// One source row as floats (premultiplied when the source is straight alpha), filtered across.
void FilterRow(const Surface& source, int y, int scale, bool straightAlpha, const std::vector<Taps>& phases,
               std::vector<float>& out) {
  const int w = source.Width();
  std::vector<float> in(static_cast<std::size_t>(w) * kChannels);
  const Pixel* row = source.Row(y);
  for (int x = 0; x < w; ++x) {
    const Pixel p = row[x];
    const float a = static_cast<float>(PixelA(p));
    const float k = straightAlpha ? a / 255.0f : 1.0f;
    float* c = &in[static_cast<std::size_t>(x) * kChannels];
    c[0] = static_cast<float>(PixelB(p)) * k;
    c[1] = static_cast<float>(PixelG(p)) * k;
    c[2] = static_cast<float>(PixelR(p)) * k;
    c[3] = a;
  }
  out.assign(static_cast<std::size_t>(w) * scale * kChannels, 0.0f);
  for (int x = 0; x < w; ++x) {
    for (int p = 0; p < scale; ++p) {
      const Taps& taps = phases[static_cast<std::size_t>(p)];
      float* o = &out[(static_cast<std::size_t>(x) * scale + p) * kChannels];
      for (int t = 0; t < 4; ++t) {
        const int sx = std::clamp(x + taps.offset + t, 0, w - 1);
        const float* c = &in[static_cast<std::size_t>(sx) * kChannels];
        for (int ch = 0; ch < kChannels; ++ch) o[ch] += taps.weight[static_cast<std::size_t>(t)] * c[ch];
      }
    }
  }
}

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); }

}  // namespace

std::shared_ptr<Surface> Enlarge(const Surface& source, int scale, bool straightAlpha) {
  auto out = Surface::CreateScaled(source.Width(), source.Height(), scale, source.Depth());
  if (out->Empty() || source.Empty()) return out;
  if (source.IsMonochrome() || scale == 1) {
    for (int y = 0; y < out->Height(); ++y) {
      const Pixel* in = source.Row(y / scale);
      Pixel* o = out->Row(y);
      for (int x = 0; x < out->Width(); ++x) o[x] = in[x / scale];
    }
    return out;
  }
  const std::vector<Taps> phases = PhaseTaps(scale);
  const int h = source.Height();
  // The filtered rows the current output row needs, by source row; four at a time.
  std::array<int, 4> held{-1, -1, -1, -1};
  std::array<std::vector<float>, 4> rows;
  auto rowOf = [&](int sy) -> const std::vector<float>& {
    sy = std::clamp(sy, 0, h - 1);
    const std::size_t slot = static_cast<std::size_t>(sy % 4);
    if (held[slot] != sy) {
      FilterRow(source, sy, scale, straightAlpha, phases, rows[slot]);
      held[slot] = sy;
    }
    return rows[slot];
  };
  const bool alpha = source.Depth() == 32;
  const std::size_t n = static_cast<std::size_t>(out->Width());
  std::vector<float> acc(n * kChannels);
  for (int y = 0; y < h; ++y) {
    for (int p = 0; p < scale; ++p) {
      const Taps& taps = phases[static_cast<std::size_t>(p)];
      std::fill(acc.begin(), acc.end(), 0.0f);
      for (int t = 0; t < 4; ++t) {
        const std::vector<float>& r = rowOf(y + taps.offset + t);
        const float wgt = taps.weight[static_cast<std::size_t>(t)];
        for (std::size_t i = 0; i < acc.size(); ++i) acc[i] += wgt * r[i];
      }
      Pixel* o = out->Row(y * scale + p);
      for (std::size_t x = 0; x < n; ++x) {
        const float* c = &acc[x * kChannels];
        const float a = alpha ? std::clamp(c[3], 0.0f, 255.0f) : 0.0f;
        if (straightAlpha) {
          // Back to straight colour; a pixel the filter left transparent has none.
          const float k = a > 0.5f ? 255.0f / a : 0.0f;
          o[x] =
              MakePixel(Byte(std::min(c[0], a) * k), Byte(std::min(c[1], a) * k), Byte(std::min(c[2], a) * k), Byte(a));
        } else if (alpha) {
          // Premultiplied: no channel above its alpha.
          o[x] = MakePixel(Byte(std::min(c[0], a)), Byte(std::min(c[1], a)), Byte(std::min(c[2], a)), Byte(a));
        } else {
          o[x] = MakePixel(Byte(c[0]), Byte(c[1]), Byte(c[2]), 0);
        }
      }
    }
  }
  return out;
}

}  // namespace gdi
