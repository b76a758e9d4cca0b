// What a check box costs per paint: it reloads, premultiplies and draws each picture it needs
// every time, against drawing the same pictures kept in memory.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/headless/HeadlessBackend.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "quillon/controls/PngCheckRadio.h"
#include "quillon/controls/PngImage.h"

namespace {

struct Scene {
  sys::ManualClock clock;
  std::unique_ptr<ui::Desktop> desktop;
  CWnd page;
  controls::PNGCheckRadio box;

  Scene() {
    desktop = std::make_unique<ui::Desktop>(std::make_unique<headless::HeadlessBackend>(), clock);
    page.CreateEx(0, "", "page", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 300), nullptr, 0);
    CREATESTRUCT cs;
    cs.hwndParent = page.m_hWnd;
    cs.style = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX;
    cs.rect = CRect(10, 10, 120, 27);
    cs.name = "呼吸灯";
    cs.className = "BUTTON";
    cs.id = 1001;
    box.SubclassWindow(desktop->CreateWindowFor(nullptr, cs));
    box.underLayerId = 158;
    box.uncheckedId = 156;
    box.hoverId = 155;
    box.checkedId = 157;
    desktop->PumpPending();
  }
  ~Scene() {
    box.DestroyWindow();
    page.DestroyWindow();
    desktop->PumpPending();
  }
};

// A focused, unchecked box: the under-layer and the unchecked picture, each with the caption.
void BM_CheckBoxPaint(benchmark::State& state) {
  Scene scene;
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_BUTTON;
  dis.itemState = ODS_FOCUS;
  for (auto _ : state) scene.box.DrawItem(&dis);
}
BENCHMARK(BM_CheckBoxPaint);

// The pictures alone: reload, premultiply and draw both.
void BM_CheckBoxPicturesReloaded(benchmark::State& state) {
  Scene scene;
  CImage images[2];
  const unsigned ids[2] = {158, 156};
  for (auto _ : state) {
    CClientDC dc(&scene.box);
    for (int i = 0; i < 2; ++i) {
      (void)controls::LoadPngResource(images[i], ids[i]);
      controls::PremultiplyAlpha(images[i]);
      images[i].Draw(&dc, 0, 0);
    }
  }
}
BENCHMARK(BM_CheckBoxPicturesReloaded);

// The same two pictures drawn from memory.
void BM_CheckBoxPicturesFromMemory(benchmark::State& state) {
  Scene scene;
  CImage images[2];
  controls::LoadSkinImage(images[0], &scene.box, 158);
  controls::LoadSkinImage(images[1], &scene.box, 156);
  for (auto _ : state) {
    CClientDC dc(&scene.box);
    for (auto& image : images) image.Draw(&dc, 0, 0);
  }
}
BENCHMARK(BM_CheckBoxPicturesFromMemory);

}  // namespace

BENCHMARK_MAIN();
