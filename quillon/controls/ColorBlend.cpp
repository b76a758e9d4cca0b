/*
 * Blends one colour over a rectangle through a temporary one-pixel bitmap; an empty rectangle or a
 * failed creation draws nothing.
 */
#include "quillon/controls/ColorBlend.h"

namespace controls {

void BlendColor(CDC& dc, const CRect& rect, COLORREF color, std::uint8_t alpha) {
  if (rect.IsRectEmpty()) return;
  CDC source;
  if (!source.CreateCompatibleDC(&dc)) return;
  CBitmap pixel;
  if (!pixel.CreateBitmap(1, 1, 1, 24, nullptr)) return;
  CBitmap* old = source.SelectObject(&pixel);
  source.SetPixel(0, 0, color);
  BLENDFUNCTION blend;
  blend.SourceConstantAlpha = alpha;
  dc.AlphaBlend(rect.left, rect.top, rect.Width(), rect.Height(), &source, 0, 0, 1, 1, blend);
  // Deselects the bitmap before it is destroyed.
  source.SelectObject(old);
}

}  // namespace controls
