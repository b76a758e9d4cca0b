/*
 * Draws a rounded translucent panel with its frame and caption. The window overload only obtains a
 * client context and passes it to the other, which does the drawing between SaveDC and RestoreDC.
 * The clip region is selected first, so that it rounds the box and the frame alike.
 */
#include "quillon/controls/FramedPanel.h"

#include "platform/gdi/Font.h"
#include "platform/gdi/Rgn.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Wnd.h"
#include "quillon/controls/ColorBlend.h"

namespace controls {

namespace {
constexpr COLORREF kFrame = RGB(132, 2, 2);
constexpr int kBand = 5;
}  // namespace

void DrawFramedPanel(CWnd* wnd, std::string_view caption, COLORREF captionColor, int captionInset, const CRect& rect,
                     int corner, int fontPoints, CaptionPlacement placement) {
  if (!wnd || !wnd->GetSafeHwnd()) return;
  CClientDC dc(wnd);
  DrawFramedPanel(dc, caption, captionColor, captionInset, rect, corner, fontPoints, placement);
}

void DrawFramedPanel(CDC& dc, std::string_view caption, COLORREF captionColor, int captionInset, const CRect& rect,
                     int corner, int fontPoints, CaptionPlacement placement) {
  const int saved = dc.SaveDC();
  CFont font;
  // CreatePointFont takes tenths of a point, so 12 points are passed as 120.
  font.CreatePointFont(fontPoints * 10, "楷体");
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(captionColor);
  CFont* old = dc.SelectObject(&font);

  CRgn clip;
  clip.CreateRoundRectRgn(rect.left, rect.top, rect.right + 1, rect.bottom + 1, corner, corner);
  dc.SelectClipRgn(&clip);

  // The blend precedes the solid bands, which cover its outer edge and so stay opaque.
  BlendColor(dc, CRect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1), RGB(0, 0, 0), 200);
  const int w = rect.Width();
  const int h = rect.Height();
  dc.FillSolidRect(rect.left, rect.top, kBand, h, kFrame);
  dc.FillSolidRect(rect.left, rect.top, w, kBand, kFrame);
  dc.FillSolidRect(rect.right - kBand, rect.top, kBand, h, kFrame);
  dc.FillSolidRect(rect.left, rect.bottom - kBand, w, kBand, kFrame);

  CRect text = rect;
  // The inset adds to the fixed offsets below: an inset of 10 starts a TopLeft caption 15 pixels
  // from the left.
  text.DeflateRect(captionInset, 0);
  unsigned format = DT_SINGLELINE | DT_END_ELLIPSIS | DT_LEFT;
  if (placement == CaptionPlacement::TopLeft) {
    text.left += 5;
    text.top += 5;
    format |= DT_TOP;
  } else {
    text.left += 30;
    text.bottom -= 5;
    format |= DT_BOTTOM;
  }
  dc.DrawText(caption, &text, format);
  dc.SelectObject(old);
  dc.RestoreDC(saved);
}

}  // namespace controls
