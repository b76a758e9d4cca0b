#include "quillon/pages/Page.h"

#include "platform/gdi/DC.h"
#include "quillon/res/Dialogs.h"

namespace pages {

void Page::PaintSkinUnder(CDC& dc) {
  CWnd* main = GetParent();
  if (!main) return;
  CRect placed;
  GetWindowRect(&placed);
  main->ScreenToClient(&placed);
  if (placed.TopLeft() != skinOrigin_) {
    CBitmap whole;
    if (!whole.LoadBitmap(res::kBackgroundBitmapId)) return;
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* oldSource = source.SelectObject(&whole);
    CDC part;
    part.CreateCompatibleDC(&dc);
    skin_.DeleteObject();
    skin_.CreateCompatibleBitmap(&dc, placed.Width(), placed.Height());
    CBitmap* oldPart = part.SelectObject(&skin_);
    part.BitBlt(0, 0, placed.Width(), placed.Height(), &source, placed.left, placed.top, SRCCOPY);
    part.SelectObject(oldPart);
    source.SelectObject(oldSource);
    skinOrigin_ = placed.TopLeft();
  }
  CDC source;
  source.CreateCompatibleDC(&dc);
  CBitmap* old = source.SelectObject(&skin_);
  dc.BitBlt(0, 0, placed.Width(), placed.Height(), &source, 0, 0, SRCCOPY);
  source.SelectObject(old);
}

}  // namespace pages
