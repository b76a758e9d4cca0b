// control-gallery: lays every skinned control out on one page of the headless backend and
// saves the page as a PNG, so the look of the controls can be checked by eye.
//
//   control-gallery [out.png]     (default: control-gallery.png)

#include <cstdio>
#include <memory>
#include <string>

#include "platform/gdi/ImageCodec.h"
#include "platform/sys/Clock.h"
#include "platform/sys/ToolFlags.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "quillon/controls/AlphaButton.h"
#include "quillon/controls/BitmapSlider.h"
#include "quillon/controls/ColorGroupBox.h"
#include "quillon/controls/FramedPanel.h"
#include "quillon/controls/IconColorMenu.h"
#include "quillon/controls/PngButton.h"
#include "quillon/controls/PngCheckRadio.h"
#include "quillon/controls/PngStatic.h"
#include "quillon/res/Menu144.h"

namespace {

constexpr CSize kPage{760, 520};

// The page: the window background (or a plain colour), three panels and a column of
// function-menu items drawn in their states.
class GalleryPage : public CWnd {
public:
  controls::CIconColorMenu menu;

protected:
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override {
    {
      CPaintDC dc(this);
      CBitmap background;
      if (background.LoadBitmap(129)) {
        CDC source;
        source.CreateCompatibleDC(&dc);
        CBitmap* old = source.SelectObject(&background);
        dc.BitBlt(0, 0, kPage.cx, kPage.cy, &source, 120, 80, SRCCOPY);
        source.SelectObject(old);
      } else {
        dc.FillSolidRect(0, 0, kPage.cx, kPage.cy, RGB(40, 40, 60));
      }
      DrawMenuColumn(dc);
    }
    controls::DrawFramedPanel(this, "按键与复选框", RGB(255, 255, 0), 0, CRect(10, 10, 370, 250), 10, 12,
                              controls::CaptionPlacement::TopLeft);
    controls::DrawFramedPanel(this, "滑块", RGB(255, 255, 0), 0, CRect(10, 260, 370, 510), 10, 12,
                              controls::CaptionPlacement::TopLeft);
    controls::DrawFramedPanel(this, "一档", RGB(255, 255, 255), 0, CRect(380, 260, 620, 400), 10, 10,
                              controls::CaptionPlacement::BottomLeft);
  }

private:
  // Items of the function menu: command, selected command, submenu, lit submenu, separator.
  void DrawMenuColumn(CDC& dc) {
    struct Row {
      int entry;
      UINT state;
    };
    const Row rows[] = {{1, 0}, {2, ODS_SELECTED}, {3, 0}, {6, 0}, {6, ODS_HOTLIGHT}, {21, ODS_SELECTED}, {22, 0}};
    int top = 20;
    for (const Row& row : rows) {
      DrawItem(dc, menu.EntryAt(row.entry), row.state, CRect(632, top, 752, top + 26));
      top += 26;
    }
    const controls::CIconColorMenu::Entry separator{"", 0, controls::CIconColorMenu::kSeparator};
    DrawItem(dc, separator, 0, CRect(632, top, 752, top + 1));
    top += 1;
    DrawItem(dc, menu.EntryAt(54), 0, CRect(632, top, 752, top + 26));
  }
  void DrawItem(CDC& dc, const controls::CIconColorMenu::Entry& e, UINT state, const CRect& r) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_MENU;
    dis.itemState = state;
    dis.pDC = &dc;
    dis.rcItem = r;
    dis.itemData = reinterpret_cast<ULONG_PTR>(&e);
    dc.SetTextColor(RGB(0, 0, 0));
    menu.DrawItem(&dis);
  }
};

HWND MakeControl(ui::Desktop& desktop, CWnd& parent, const char* windowClass, const std::string& text, DWORD style,
                 const CRect& rect, UINT id) {
  CREATESTRUCT cs;
  cs.hwndParent = parent.m_hWnd;
  cs.style = WS_CHILD | WS_VISIBLE | style;
  cs.rect = rect;
  cs.name = text;
  cs.className = windowClass;
  cs.id = id;
  return desktop.CreateWindowFor(nullptr, cs);
}

// The page as drawn, opaque, as PNG.
bool SavePage(ui::Desktop& desktop, HWND page, const std::string& path) {
  const ui::Window* w = desktop.Tree().Find(page);
  if (!w || !w->surface) return false;
  gdi::Surface shot = *w->surface;
  for (int y = 0; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) shot.At(x, y) |= 0xFF000000u;
  }
  return gdi::SavePng(shot, path, true);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: control-gallery [OUT.png]   (default: control-gallery.png)\n";
  if (auto status = sys::AnswerToolFlags({argv + 1, argv + argc}, "control-gallery", kUsage)) return *status;
  if (argc > 2) {
    std::fputs(kUsage, stderr);
    return sys::kExitUsage;
  }
  const std::string out = argc > 1 ? argv[1] : "control-gallery.png";
  sys::ManualClock clock;
  ui::Desktop desktop(ui::OpenBackend(true), clock);
  desktop.Dialogs().SetMessageBoxHook([](const ui::MessageBoxRequest& r) -> std::optional<int> {
    std::fprintf(stderr, "message box: %s\n", r.text.c_str());
    return IDOK;
  });

  GalleryPage page;
  page.menu.LoadMenuIndirect(res::FunctionMenu());
  page.menu.MakeOwnerDrawn(&page.menu, true);
  const CPoint origin{50, 50};
  page.CreateEx(0, "", "control gallery", WS_POPUP | WS_VISIBLE,
                CRect(origin.x, origin.y, origin.x + kPage.cx, origin.y + kPage.cy), nullptr, 0);
  auto at = [&](int x, int y) { return CPoint(origin.x + x, origin.y + y); };

  // Picture buttons: normal, held down, disabled.
  controls::CPNGButton pictureButtons[3];
  const char* captions[3] = {"保存配置", "打开配置", "应用"};
  for (int i = 0; i < 3; ++i) {
    pictureButtons[i].SubclassWindow(MakeControl(desktop, page, "BUTTON", captions[i], BS_PUSHBUTTON,
                                                 CRect(30 + i * 110, 40, 123 + i * 110, 65), 1001 + i));
    pictureButtons[i].SetNormalImage(168, "PNG");
    pictureButtons[i].SetHoverImage(166, "PNG");
    pictureButtons[i].SetPressedImage(169, "PNG");
    pictureButtons[i].SetDisabledImage(167, "PNG");
  }
  pictureButtons[2].EnableWindow(FALSE);

  // Translucent buttons: normal and lit.
  controls::CAlphaButton alphaButtons[2];
  const char* functions[2] = {"左键", "复制"};
  for (int i = 0; i < 2; ++i) {
    alphaButtons[i].SubclassWindow(MakeControl(desktop, page, "BUTTON", functions[i], BS_PUSHBUTTON,
                                               CRect(30 + i * 130, 80, 150 + i * 130, 108), 1011 + i));
    alphaButtons[i].ShowWindow(SW_SHOW);
  }

  // Check boxes: unchecked, hover, checked, focused.
  controls::PNGCheckRadio boxes[4];
  const char* boxCaptions[4] = {"呼吸灯", "悬停", "已选", "焦点"};
  const int boxStates[4] = {1, 2, 3, 1};
  for (int i = 0; i < 4; ++i) {
    boxes[i].SubclassWindow(
        MakeControl(desktop, page, "BUTTON", boxCaptions[i], BS_AUTOCHECKBOX,
                    CRect(30 + (i % 2) * 160, 130 + (i / 2) * 30, 150 + (i % 2) * 160, 147 + (i / 2) * 30), 1021 + i));
    boxes[i].underLayerId = 158;
    boxes[i].uncheckedId = 156;
    boxes[i].hoverId = 155;
    boxes[i].checkedId = 157;
    boxes[i].state = boxStates[i];
  }

  // Status pictures.
  controls::PNGStatic statics[2];
  const unsigned staticIds[2] = {188, 213};
  for (int i = 0; i < 2; ++i) {
    statics[i].SubclassWindow(
        MakeControl(desktop, page, "STATIC", "", 0, CRect(30 + i * 80, 195, 140 + i * 80, 240), 1031 + i));
    statics[i].Load(staticIds[i]);
  }

  // Sliders on the three channels.
  controls::CBitmapSlider sliders[3];
  const unsigned channels[3] = {151, 152, 216};
  const int positions[3] = {1, 6, 11};
  for (int i = 0; i < 3; ++i) {
    sliders[i].SubclassWindow(
        MakeControl(desktop, page, "msctls_trackbar32", "", 0, CRect(40, 300 + i * 60, 300, 320 + i * 60), 1041 + i));
    sliders[i].SetChannelBitmap(channels[i]);
    sliders[i].SetThumbBitmap();
    sliders[i].minimum = 1;
    sliders[i].maximum = 11;
    sliders[i].drawFocusRect = false;
    sliders[i].SetPos(positions[i]);
  }

  // Group boxes: plain and selected.
  controls::ColorGroupBox groups[2];
  const char* groupCaptions[2] = {"一档 800", "二档 1600"};
  for (int i = 0; i < 2; ++i) {
    groups[i].SubclassWindow(
        MakeControl(desktop, page, "STATIC", groupCaptions[i], 0, CRect(375, 40 + i * 70, 385, 50 + i * 70), 1051 + i));
    groups[i].selected = i == 1;
  }

  desktop.PumpPending();
  // The pointer rests on the second translucent button; the second picture button is held down.
  desktop.GetBackend().SyntheticInput()->MoveTo(at(160 + 130 - 60, 94));
  pictureButtons[1].SendMessage(BM_SETSTATE, TRUE);
  boxes[3].SetFocus();
  for (auto& box : boxes) box.Invalidate(FALSE);
  desktop.PumpPending();

  if (!SavePage(desktop, page.m_hWnd, out)) {
    std::fprintf(stderr, "control-gallery: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
