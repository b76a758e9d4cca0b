#include "quillon/controls/PngStatic.h"

#include "platform/ui/PaintDC.h"
#include "quillon/controls/PngImage.h"

namespace controls {

// The same style bits as the skinned buttons; the static paints itself entirely.
void PNGStatic::PreSubclassWindow() {
  ModifyStyle(0, BS_OWNERDRAW);
  // A picture with translucent edges: it repaints with what lies under it.
  ModifyStyleEx(0, WS_EX_TRANSPARENT);
}

void PNGStatic::Load(unsigned id) {
  LoadSkinImage(image_, this, id);
  Invalidate(FALSE);
}

void PNGStatic::OnPaint() {
  CPaintDC dc(this);
  if (!image_.IsNull()) image_.Draw(&dc, 0, 0);
}

}  // namespace controls
