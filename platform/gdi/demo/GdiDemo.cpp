// Draws a sample window surface with the drawing layer (translucent panels over a
// background, captions in the program fonts, an embedded picture, a masked sprite) and
// saves it as a PNG: gdi-demo OUTPUT.png
#include <cstdio>
#include <string>

#include "platform/gdi/Blend.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Image.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/Resources.h"
#include "platform/sys/ToolFlags.h"

namespace {

constexpr unsigned kBadgeId = 1;

// Paints a vertical gradient line by line, then a lighter grid line every 50 columns. With height
// 750 the colour runs from (20, 40, 90) in row 0 to (79, 129, 189) in row 749.
void DrawBackground(CDC& dc, int width, int height) {
  for (int y = 0; y < height; ++y) {
    CPen pen(PS_SOLID, 1, RGB(20 + y * 60 / height, 40 + y * 90 / height, 90 + y * 100 / height));
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(0, y);
    dc.LineTo(width, y);
    // The pen lives for one pass of the loop, so the old one goes back before it is destroyed.
    dc.SelectObject(old);
  }
  for (int x = 0; x < width; x += 50) dc.FillSolidRect(x, 0, 1, height, RGB(90, 120, 170));
}

// A translucent panel with a dark red frame and a caption, the way the pages draw theirs.
void DrawPanel(CDC& dc, const CRect& r, const char* caption, const char* family, int pointTenths) {
  // Paired with RestoreDC(-1) at the end, so the clip, font and text settings made here do not
  // leak into the next panel.
  dc.SaveDC();
  CRgn shape;
  shape.CreateRoundRectRgn(r.left, r.top, r.right + 1, r.bottom + 1, 12, 12);
  dc.SelectClipRgn(&shape);

  CDC black;
  black.CreateCompatibleDC(&dc);
  CBitmap pixel;
  pixel.CreateBitmap(1, 1, 1, 32, nullptr);
  black.SelectObject(&pixel);
  BLENDFUNCTION blend;
  blend.SourceConstantAlpha = 200;
  // A single pixel is stretched over the whole inside of the panel, which saves a panel-sized
  // bitmap. The constant alpha of 200 out of 255 gives it about 78 percent of the weight.
  dc.AlphaBlend(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2, &black, 0, 0, 1, 1, blend);

  const COLORREF frame = RGB(132, 2, 2);
  // The frame is filled after the blend so that it stays opaque, and the clip rounds its corners.
  dc.FillSolidRect(r.left, r.top, 5, r.Height(), frame);
  dc.FillSolidRect(r.left, r.top, r.Width(), 5, frame);
  dc.FillSolidRect(r.right - 5, r.top, 5, r.Height(), frame);
  dc.FillSolidRect(r.left, r.bottom - 5, r.Width(), 5, frame);

  CFont font;
  font.CreatePointFont(pointTenths, family);
  dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 0));
  CRect text = r;
  // An inset of 10 leaves 5 pixels between the frame and the caption.
  text.DeflateRect(10, 10);
  dc.DrawText(caption, &text, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_END_ELLIPSIS);
  // This has to come before font goes out of scope, as the context still has it selected.
  dc.RestoreDC(-1);
}

// A triangle on white drawn through a mask built from its white pixels.
void DrawMaskedSprite(CDC& dc, int x, int y) {
  CBitmap sprite;
  sprite.CreateBitmap(26, 20, 1, 32, nullptr);
  CDC spriteDc;
  spriteDc.CreateCompatibleDC(&dc);
  spriteDc.SelectObject(&sprite);
  spriteDc.FillSolidRect(0, 0, 26, 20, RGB(255, 255, 255));
  for (int row = 0; row < 20; ++row) {
    // The triangle points down: half is 13 in row 0, for a width of 26, and 1 in row 19, for a
    // width of 2.
    const int half = 13 - row * 13 / 20;
    spriteDc.FillSolidRect(13 - half, row, 2 * half, 1, RGB(230, 60, 40));
  }
  CBitmap mask;
  mask.CreateBitmap(26, 20, 1, 1, nullptr);
  CDC maskDc;
  maskDc.CreateCompatibleDC(&dc);
  maskDc.SelectObject(&mask);
  // A blit from colour to monochrome turns pixels of the source's background colour into 1 and
  // others into 0, so this must be set before the mask is made.
  spriteDc.SetBkColor(RGB(255, 255, 255));
  maskDc.BitBlt(0, 0, 26, 20, &spriteDc, 0, 0, SRCCOPY);
  // Mask 1 bits (white) become black in the sprite, 0 bits keep it.
  spriteDc.SetBkColor(RGB(0, 0, 0));
  spriteDc.SetTextColor(RGB(255, 255, 255));
  spriteDc.BitBlt(0, 0, 26, 20, &maskDc, 0, 0, SRCAND);

  dc.SetBkColor(RGB(255, 255, 255));
  dc.SetTextColor(RGB(0, 0, 0));
  // First the AND blackens the triangle's place and keeps the surroundings, then the OR below adds
  // the sprite, whose surroundings are black. In the opposite order the AND would erase the sprite
  // just painted.
  dc.BitBlt(x, y, 26, 20, &maskDc, 0, 0, SRCAND);
  dc.BitBlt(x, y, 26, 20, &spriteDc, 0, 0, SRCPAINT);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: gdi-demo OUTPUT.png\n";
  // Flags are answered before the argument count is checked, since a lone flag would otherwise be
  // taken for the output name.
  if (auto status = sys::AnswerToolFlags({argv + 1, argv + argc}, "gdi-demo", kUsage)) return *status;
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return sys::kExitUsage;
  }
  const std::string output = argv[1];
  constexpr int kWidth = 1000;
  constexpr int kHeight = 750;
  auto surface = gdi::Surface::Create(kWidth, kHeight, 32);
  CDC dc;
  dc.BindSurface(surface);
  DrawBackground(dc, kWidth, kHeight);

  DrawPanel(dc, CRect(40, 40, 480, 240), "高级设置：呼吸灯与回报率", "楷体", 120);
  DrawPanel(dc, CRect(520, 40, 960, 240), "系统设置 — 指针速度、双击速度、滚轮", "宋体", 100);
  DrawPanel(dc, CRect(40, 280, 700, 420),
            "这一行标题很长很长，放不下的时候会在末尾用省略号截断，直到最后一个字都看不到为止", "隶书", 160);

  // A child window's context: its own origin and clip on the same surface.
  CDC child;
  child.BindSurface(surface, CPoint(60, 460));
  child.SetDeviceClip(gdi::Region(CRect(0, 0, 400, 120)));
  child.FillSolidRect(0, 0, 400, 120, RGB(0, 170, 170));
  child.Draw3dRect(CRect(0, 0, 400, 120), RGB(255, 0, 0), RGB(0, 0, 255));
  CFont dialogFont;
  dialogFont.CreatePointFont(90, "MS Shell Dlg");
  child.SelectObject(&dialogFont);
  child.SetBkMode(TRANSPARENT);
  child.SetTextColor(RGB(255, 255, 255));
  CRect line(0, 0, 400, 60);
  child.DrawText("子窗口 (60, 460)：MS Shell Dlg 9 pt", &line, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  CRect focus(20, 70, 380, 100);
  child.DrawFocusRect(&focus);
  // 187 is (400 - 26) / 2, which centres the sprite, and its 20 rows from 95 end inside the height
  // of 120.
  DrawMaskedSprite(child, 187, 95);

  CImage badge;
  auto bytes = gdi::ResourceTable::Program().Find("PNG", kBadgeId);
  if (!bytes || !badge.Load(*bytes)) {
    std::fprintf(stderr, "gdi-demo: the embedded picture did not load\n");
    return 1;
  }
  // Done once, ahead of all three draws: multiplying again would darken translucent pixels
  // further.
  gdi::PremultiplyAlpha(*badge.Surface());
  badge.Draw(&dc, 520, 460);
  // This and the next draw stretch the badge, to 140 x 140 and to 160 x 40.
  badge.Draw(&dc, CRect(640, 450, 780, 590));
  badge.Draw(&dc, CRect(800, 480, 960, 520));

  if (!gdi::SavePng(*surface, output, false)) {
    std::fprintf(stderr, "gdi-demo: could not write %s\n", output.c_str());
    return 1;
  }
  std::printf("gdi-demo: drew a %d x %d surface to %s\n", kWidth, kHeight, output.c_str());
  return 0;
}
