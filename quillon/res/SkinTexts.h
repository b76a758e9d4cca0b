#pragma once
// The texts drawn into the skin's pictures: the title line, the status plate's label and the
// version line of the main window's background (bitmap 129), and the two lines of the
// report-rate plate (PNG 213). The artwork generator draws them, in the system's own
// language, into those pictures from this table. A window shown in another language draws
// each of them translated at run time, over the bare picture of its place: the same pixels
// without the text, drawn by the generator from the same painters.
//
// The table is the one home of where and how these texts stand, so the generator's pictures
// and the run-time drawing cannot drift apart.

#include "platform/gdi/DC.h"
#include "platform/gdi/Geometry.h"
#include "platform/sys/MessageCatalog.h"
#include "quillon/res/Dialogs.h"

namespace res {

// Pictures that carry texts, and their bare pictures.
constexpr unsigned kRatePlatePngId = 213;      // "PNG": caption plate of the report-rate choices
constexpr unsigned kBareTitleLineId = 221;     // "BITMAP": the title line's place on bitmap 129
constexpr unsigned kBareStatusLabelId = 222;   // "BITMAP": the status plate label's place
constexpr unsigned kBareVersionLineId = 223;   // "BITMAP": the version line's place
constexpr unsigned kBareRatePlatePngId = 224;  // "PNG": the report-rate plate without its lines

struct SkinText {
  const char* text;    // the system's own text: the message id of its translation
  unsigned picture;    // the picture it is drawn into
  CRect rect;          // where, in that picture's pixels
  const char* family;  // a face name the font engine opens as it is
  int pointTenths;
  unsigned format;  // DrawText format; always one line
  COLORREF colour;
  bool outlined;   // with a one-pixel dark ring (kOutlineColour) so it reads on any background
  unsigned bare;   // the picture of the text's place without it
  CRect bareRect;  // where the bare picture stands, in the picture's pixels
};

constexpr COLORREF kOutlineColour = RGB(12, 13, 16);

inline constexpr SkinText kSkinTexts[] = {
    {N_("无线游戏鼠标  ·  配置中心"), kBackgroundBitmapId, CRect(372, 130, 722, 158), "AR PL UKai CN", 140,
     DT_CENTER | DT_VCENTER, RGB(0, 200, 196), false, kBareTitleLineId, CRect(372, 130, 722, 158)},
    {N_("设备状态"), kBackgroundBitmapId, CRect(604, 184, 670, 210), "AR PL UKai CN", 110, DT_RIGHT | DT_VCENTER,
     RGB(0, 200, 196), false, kBareStatusLabelId, CRect(604, 184, 670, 210)},
    {N_("配置中心 V1.0"), kBackgroundBitmapId, CRect(150, 184, 420, 210), "AR PL UKai CN", 100, DT_LEFT | DT_VCENTER,
     RGB(128, 131, 138), false, kBareVersionLineId, CRect(150, 184, 420, 210)},
    {N_("回报率"), kRatePlatePngId, CRect(0, 2, 109, 30), "AR PL UKai CN", 150, DT_CENTER | DT_VCENTER,
     RGB(255, 214, 0), true, kBareRatePlatePngId, CRect(0, 0, 109, 43)},
    {N_("REPORT RATE"), kRatePlatePngId, CRect(0, 28, 109, 41), "WenQuanYi Zen Hei", 60, DT_CENTER | DT_VCENTER,
     RGB(255, 190, 170), false, kBareRatePlatePngId, CRect(0, 0, 109, 43)},
};

}  // namespace res
