/*
 * Composes preview images from the picture files on disk, not from the painters, so they show what
 * was really written. Each Sheet owns one surface and a device context bound to it; most drawing
 * goes through the context and its viewport origin, while MaskOutside writes to the surface
 * directly. WriteSheet fills three sheets, and for the window previews the order counts: clear,
 * choose the page, draw the window, draw the page on top, and mask the outside last.
 */
#include "tools/artgen/Sheet.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/gdi/Blend.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Image.h"
#include "platform/gdi/ImageCodec.h"
#include "tools/artgen/Catalogue.h"

namespace artgen {

namespace {

class Sheet {
public:
  Sheet(std::string root, int width, int height)
      : root_(std::move(root)), surface_(gdi::Surface::Create(width, height)) {
    dc_.BindSurface(surface_);
    dc_.SetBkMode(TRANSPARENT);
  }

  // Returns null for an id that is not in the catalogue or a file that cannot be loaded. The
  // callers then draw nothing, so a missing picture leaves a gap in the preview instead of failing
  // it.
  std::unique_ptr<CImage> Load(unsigned id) {
    const artgen::Picture* p = FindPicture(id);
    auto image = std::make_unique<CImage>();
    if (!p || !image->Load(root_ + "/" + RelativePath(*p))) return nullptr;
    // The generator writes straight alpha, so the colours are multiplied once here, before Draw.
    if (image->HasAlpha()) gdi::PremultiplyAlpha(*image->Surface());
    return image;
  }

  // This overload fits the picture to dest, whereas the one below places it at its own size.
  void Show(unsigned id, CRect dest) {
    if (auto image = Load(id)) image->Draw(&dc_, dest);
  }
  void Show(unsigned id, int x, int y) {
    if (auto image = Load(id)) image->Draw(&dc_, x, y);
  }
  // A picture drawn through the mask of its white pixels, as the slider does.
  void Masked(unsigned id, int x, int y) {
    auto image = Load(id);
    if (!image) return;
    const gdi::Surface& s = *image->Surface();
    for (int py = 0; py < s.Height(); ++py) {
      for (int px = 0; px < s.Width(); ++px) {
        const gdi::Pixel p = s.At(px, py);
        // Pixels go through the device context rather than to the surface, so the viewport origin
        // set by the page applies to them too.
        if ((p & 0x00FFFFFF) != 0x00FFFFFF) dc_.SetPixel(x + px, y + py, gdi::ColorFromPixel(p));
      }
    }
  }
  void Caption(const char* text, CRect r, COLORREF colour, const char* family = "AR PL UKai CN", int tenths = 120) {
    CFont font;
    font.CreatePointFont(tenths, family);
    // The font is a local object: restoring the context takes it out of use before it is
    // destroyed, and also resets the text colour for the next caller.
    const int saved = dc_.SaveDC();
    dc_.SelectObject(&font);
    dc_.SetTextColor(colour);
    dc_.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc_.RestoreDC(saved);
  }
  void Label(const char* text, CRect r, COLORREF colour, int tenths, unsigned format) {
    CFont font;
    font.CreatePointFont(tenths, "AR PL UKai CN");
    const int saved = dc_.SaveDC();
    dc_.SelectObject(&font);
    dc_.SetTextColor(colour);
    dc_.DrawText(text, &r, format | DT_SINGLELINE);
    dc_.RestoreDC(saved);
  }
  // A single pixel of the colour is stretched over the rectangle with a constant alpha, which must
  // lie in 0..255 because it is cast to a byte. At 200, about 22 percent of what lies beneath
  // still shows.
  void Blend(CRect r, COLORREF colour, int alpha) {
    CDC one;
    one.CreateCompatibleDC(&dc_);
    CBitmap pixel;
    pixel.CreateBitmap(1, 1, 1, 32, nullptr);
    one.SelectObject(&pixel);
    one.SetPixel(0, 0, colour);
    BLENDFUNCTION f;
    f.SourceConstantAlpha = static_cast<std::uint8_t>(alpha);
    dc_.AlphaBlend(r.left, r.top, r.Width(), r.Height(), &one, 0, 0, 1, 1, f);
  }
  // The pages' translucent panel: black at 200 with dark red bands.
  void Panel(CRect r, const char* caption, int tenths, bool bottom) {
    // The translucent fill comes first because the solid 5-pixel bands cover its edges.
    Blend({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, RGB(0, 0, 0), 200);
    const COLORREF frame = RGB(132, 2, 2);
    dc_.FillSolidRect(r.left, r.top, 5, r.Height(), frame);
    dc_.FillSolidRect(r.left, r.top, r.Width(), 5, frame);
    dc_.FillSolidRect(r.right - 5, r.top, 5, r.Height(), frame);
    dc_.FillSolidRect(r.left, r.bottom - 5, r.Width(), 5, frame);
    if (!caption) return;
    // A bottom caption ends 5 pixels above the panel's lower edge, so it stays clear of the band;
    // a top caption starts just inside the corner.
    CRect t =
        bottom ? CRect(r.left + 30, r.top, r.right, r.bottom - 5) : CRect(r.left + 5, r.top + 5, r.right, r.bottom);
    Label(caption, t, RGB(255, 255, 0), tenths, bottom ? DT_BOTTOM : DT_TOP);
  }
  void Window(int ox, int oy) {
    // From here on coordinates are relative to the window. The page methods set their own origin
    // afterwards, 200 right and 265 down from the window's corner.
    dc_.SetViewportOrg(ox, oy);
    Show(129, 0, 0);
    const struct {
      unsigned id;
      int x, y;
    } status[] = {{199, 690, 180}, {198, 730, 180}, {191, 770, 185}};
    for (const auto& s : status) Show(s.id, s.x, s.y);
    const char* pages[] = {"按键设置", "系统设置", "高级设置", "灵敏度设置"};
    for (int i = 0; i < 4; ++i) {
      // The selected tab takes precedence; tab 2 has a look of its own only while it is not
      // selected. The text colour below follows the same order, so the two lines must change
      // together.
      const unsigned id = i == current_ ? 177 : i == 2 ? 175 : 176;
      const COLORREF c = i == current_ ? RGB(200, 200, 200) : i == 2 ? RGB(255, 255, 0) : RGB(0, 255, 0);
      Show(id, CRect(250 + 120 * i, 230, 370 + 120 * i, 270));
      Caption(pages[i], CRect(250 + 120 * i, 230, 370 + 120 * i, 270), c);
    }
    Show(177, CRect(405, 600, 498, 625));
    Caption("配置文件1", CRect(405, 600, 498, 625), RGB(200, 200, 200));
    Show(176, CRect(505, 600, 598, 625));
    Caption("配置文件2", CRect(505, 600, 598, 625), RGB(0, 255, 0));
    const struct {
      unsigned id;
      int x;
      const char* text;
    } actions[] = {{165, 340, "确定"}, {164, 473, "取消"}, {163, 606, "应用"}};
    for (const auto& a : actions) {
      Show(a.id, a.x, 660);
      Caption(a.text, CRect(a.x, 660, a.x + 60, 705), RGB(0, 255, 0));
    }
  }
  void KeyPage(int ox, int oy) {
    dc_.SetViewportOrg(ox + 200, oy + 265);
    Show(136, CRect(0, 10, 220, 340));
    Show(137, CRect(250, 70, 280, 250));
    const int markers[6][2] = {{60, 90}, {145, 90}, {104, 90}, {15, 140}, {25, 190}, {104, 130}};
    // The six markers have consecutive ids, 207 to 212, in the order of the table.
    for (int i = 0; i < 6; ++i) Show(207 + i, markers[i][0], markers[i][1]);
    const char* names[] = {"左键", "右键", "中键", "前进", "后退", "CPI切换"};
    for (int i = 0; i < 6; ++i) {
      CRect b(290, 70 + 30 * i, 420, 95 + 30 * i);
      Blend({b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, RGB(0, 0, 0), 200);
      dc_.Draw3dRect(&b, i == 1 ? RGB(255, 255, 0) : RGB(255, 255, 255),
                     i == 1 ? RGB(255, 255, 0) : RGB(255, 255, 255));
      Caption(names[i], b, RGB(255, 255, 255), "AR PL UMing CN", 100);
    }
    Show(170, 450, 210);
    Caption("打开配置", CRect(450, 210, 553, 235), RGB(255, 255, 0));
    Show(172, 450, 240);
    Caption("保存配置", CRect(450, 240, 553, 265), RGB(0, 255, 0));
  }
  void SensitivityPage(int ox, int oy) {
    dc_.SetViewportOrg(ox + 200, oy + 265);
    for (int i = 0; i < 4; ++i) {
      // Rows are 77 pixels apart and 70 high, so the second panel spans 93 to 163. The other
      // offsets in the loop use the same step.
      Panel(CRect(0, 16 + 77 * i, 320, 86 + 77 * i), "250                            3000", 100, true);
      CRect group(5, 20 + 77 * i, 315, 45 + 77 * i);
      dc_.FillSolidRect(group.left + 1, group.top + 1, 249, 23, i == 1 ? RGB(80, 80, 80) : RGB(0, 0, 0));
      char title[32];
      std::snprintf(title, sizeof title, "DPI 设置#%d", i + 1);
      Label(title, CRect(10, 25 + 77 * i, 250, 45 + 77 * i), i == 1 ? RGB(255, 0, 0) : RGB(255, 255, 0), 100, DT_TOP);
      Show(i < 3 ? 157 : i == 3 ? 155 : 156, 5, 50 + 77 * i);
      Masked(152, 30, 51 + 77 * i);
      const int position = 2 + i;
      // The thumb's centre can travel 244 - 13 = 231 pixels in 7 steps, 33 for each. Position 2 is
      // thus about 66 along, plus 6 to reach the centre; the 6 is taken off again when drawing
      // from the thumb's left edge.
      const int centre = static_cast<int>(position / 7.0 * (244 - 13)) + 6;
      Masked(154, 30 + centre - 6, 51 + 77 * i);
    }
    Panel(CRect(330, 100, 580, 160), nullptr, 100, false);
    Show(213, CRect(340, 60, 449, 103));
    const char* rates[] = {"125HZ", "500HZ", "1000HZ"};
    for (int i = 0; i < 3; ++i) {
      const int x = 340 + 80 * i;
      // Picture 158 goes down first because 156 is drawn over it at the same place.
      if (i == 0) Show(158, x, 120);
      Show(i == 2 ? 157 : i == 0 ? 156 : 155, x, 120);
      Label(rates[i], CRect(x + 18, 120, x + 80, 137), i == 2 ? RGB(255, 0, 0) : RGB(255, 255, 255), 90, DT_VCENTER);
    }
  }
  // Replaces what was drawn outside the window outline with a checkerboard of 8-pixel squares. It
  // must run last, since later drawing would cover the pattern. It bypasses the viewport origin,
  // so ox and oy are surface coordinates, and the mask must fit on the surface from there.
  void MaskOutside(int ox, int oy) {
    auto mask = Load(178);
    if (!mask) return;
    const gdi::Surface& m = *mask->Surface();
    for (int y = 0; y < m.Height(); ++y) {
      for (int x = 0; x < m.Width(); ++x) {
        if ((m.At(x, y) & 0x00FFFFFF) == 0x00FFFFFF)
          surface_->At(ox + x, oy + y) = ((x / 8 + y / 8) % 2) ? 0xFF9A9A9A : 0xFFC8C8C8;
      }
    }
  }
  void Grid(int top) {
    // Grid positions are surface coordinates, so any origin left by earlier drawing is reset.
    dc_.SetViewportOrg(0, 0);
    int x = 10, y = top, rowHeight = 0;
    for (const artgen::Picture& p : Pictures()) {
      if (p.width >= 1000) continue;
      // The longer side picks the enlargement: up to 40 pixels gives 4 times, up to 130 twice,
      // more stays as it is. A 32 by 32 picture is shown at 128 by 128.
      const int scale = std::max(p.width, p.height) <= 40 ? 4 : std::max(p.width, p.height) <= 130 ? 2 : 1;
      const int w = p.width * scale, h = p.height * scale;
      if (x + w + 10 > surface_->Width()) {
        x = 10;
        // The 26 extra pixels leave room for the id label, which ends 22 below the picture.
        y += rowHeight + 26;
        rowHeight = 0;
      }
      for (int cy = 0; cy < h; cy += 6) {
        for (int cx = 0; cx < w; cx += 6) {
          // Tiles are clipped at the right and bottom edges, so the pattern never sticks out
          // beyond the picture.
          dc_.FillSolidRect(x + cx, y + cy, std::min(6, w - cx), std::min(6, h - cy),
                            ((cx + cy) / 6) % 2 ? RGB(90, 90, 96) : RGB(120, 120, 128));
        }
      }
      Show(p.id, CRect(x, y, x + w, y + h));
      Label(std::to_string(p.id).c_str(), CRect(x, y + h + 2, x + w + 40, y + h + 22), RGB(230, 230, 230), 100, DT_TOP);
      // A narrow picture still takes up 40 pixels, so that its id does not run into the next one.
      x += std::max(w, 40) + 12;
      rowHeight = std::max(rowHeight, h);
    }
  }
  void SetCurrent(int page) { current_ = page; }
  bool Save(const std::string& path) { return gdi::SavePng(*surface_, path, false); }
  void Clear() { dc_.FillSolidRect(0, 0, surface_->Width(), surface_->Height(), RGB(60, 62, 68)); }

private:
  std::string root_;
  // Declared before dc_, so the context bound to this surface is destroyed first.
  std::shared_ptr<gdi::Surface> surface_;
  CDC dc_;
  int current_ = 0;
};

}  // namespace

bool WriteSheet(const std::string& root, const std::string& output) {
  // Three files: OUT (key page preview), OUT-sensitivity.png and OUT-pictures.png.
  const std::string stem = output.size() > 4 && output.ends_with(".png") ? output.substr(0, output.size() - 4) : output;
  Sheet key(root, 1000, 750);
  key.Clear();
  key.SetCurrent(0);
  key.Window(0, 0);
  key.KeyPage(0, 0);
  key.MaskOutside(0, 0);
  Sheet sensitivity(root, 1000, 750);
  sensitivity.Clear();
  sensitivity.SetCurrent(3);
  sensitivity.Window(0, 0);
  sensitivity.SensitivityPage(0, 0);
  sensitivity.MaskOutside(0, 0);
  Sheet grid(root, 1300, 1250);
  grid.Clear();
  grid.Grid(10);
  // Saving stops at the first failure, so the later files are then not written. Pictures that
  // could not be loaded do not affect the result.
  return key.Save(output) && sensitivity.Save(stem + "-sensitivity.png") && grid.Save(stem + "-pictures.png");
}

}  // namespace artgen
