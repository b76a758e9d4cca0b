#include "quillon/pages/Page.h"

#include "platform/gdi/DC.h"

namespace pages {

void Page::PaintSkinUnder(CDC& dc) {
  CWnd* main = GetParent();
  if (!main || !skin_ || !skin_->IsCreated()) return;
  CRect placed;
  GetWindowRect(&placed);
  main->ScreenToClient(&placed);
  // Straight from the main window's skin: no page keeps a copy of its part.
  skin_->Draw(dc, 0, 0, placed);
}

}  // namespace pages
