// The drawing costs that matter for a skinned 1000 x 750 window: a plain copy of the whole
// surface, a per-pixel alpha blend of the same surface (to compare side by side), and a
// ten-character Chinese caption drawn with its glyphs already cached.
#include <benchmark/benchmark.h>

#include "platform/gdi/DC.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 750;

struct Surfaces {
  CBitmap source;
  CBitmap dest;
  CDC sourceDc;
  CDC destDc;
  Surfaces() {
    source.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    dest.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    // A premultiplied picture with every alpha value, over an opaque grey screen.
    gdi::Surface& s = *source.Surface();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const auto a = static_cast<std::uint8_t>((x + y) & 0xFF);
        s.At(x, y) = gdi::MakePixel(a / 2, a / 3, a, a);
      }
    }
    dest.Surface()->Fill(gdi::MakePixel(120, 130, 140, 255));
    sourceDc.CreateCompatibleDC(nullptr);
    sourceDc.SelectObject(&source);
    destDc.CreateCompatibleDC(nullptr);
    destDc.SelectObject(&dest);
  }
};

void BM_CopySurface(benchmark::State& state) {
  Surfaces s;
  for (auto _ : state) {
    s.destDc.BitBlt(0, 0, kWidth, kHeight, &s.sourceDc, 0, 0, SRCCOPY);
    benchmark::DoNotOptimize(s.dest.Surface()->Bits());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_CopySurface)->Unit(benchmark::kMicrosecond);

void BM_AlphaBlendPerPixel(benchmark::State& state) {
  Surfaces s;
  BLENDFUNCTION blend;
  blend.SourceConstantAlpha = 255;
  blend.AlphaFormat = AC_SRC_ALPHA;
  for (auto _ : state) {
    s.destDc.AlphaBlend(0, 0, kWidth, kHeight, &s.sourceDc, 0, 0, kWidth, kHeight, blend);
    benchmark::DoNotOptimize(s.dest.Surface()->Bits());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_AlphaBlendPerPixel)->Unit(benchmark::kMicrosecond);

void BM_AlphaBlendConstantStretched(benchmark::State& state) {
  // The panels: one black pixel stretched over the whole surface at alpha 200.
  Surfaces s;
  CBitmap pixel;
  pixel.CreateBitmap(1, 1, 1, 32, nullptr);
  CDC pixelDc;
  pixelDc.CreateCompatibleDC(nullptr);
  pixelDc.SelectObject(&pixel);
  BLENDFUNCTION blend;
  blend.SourceConstantAlpha = 200;
  for (auto _ : state) {
    s.destDc.AlphaBlend(0, 0, kWidth, kHeight, &pixelDc, 0, 0, 1, 1, blend);
    benchmark::DoNotOptimize(s.dest.Surface()->Bits());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_AlphaBlendConstantStretched)->Unit(benchmark::kMicrosecond);

void BM_ChineseCaptionWarmCache(benchmark::State& state) {
  Surfaces s;
  CFont font;
  if (!font.CreatePointFont(120, "隶书")) {
    state.SkipWithError("font not available");
    return;
  }
  s.destDc.SelectObject(&font);
  s.destDc.SetBkMode(TRANSPARENT);
  s.destDc.SetTextColor(RGB(255, 255, 0));
  const std::string ten = "呼吸灯回报率指针速度";
  CRect r(100, 100, 500, 140);
  s.destDc.DrawText(ten, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);  // warm the glyph cache
  for (auto _ : state) {
    s.destDc.DrawText(ten, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
    benchmark::DoNotOptimize(s.dest.Surface()->Bits());
  }
}
BENCHMARK(BM_ChineseCaptionWarmCache)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
