/*
 * Gives the control a fixed size and region when it is attached, then paints it in the colours
 * that the selected flag picks.
 */
#include "quillon/controls/ColorGroupBox.h"

#include "platform/gdi/Rgn.h"
#include "platform/ui/PaintDC.h"

namespace controls {

// The size is in tenths of a point, so 100 means 10 points.
ColorGroupBox::ColorGroupBox() { font_.CreatePointFont(100, "楷体"); }

void ColorGroupBox::PreSubclassWindow() {
  ModifyStyle(0, BS_OWNERDRAW);
  SetWindowPos(nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER);
  CRgn region;
  // A region leaves out its right and bottom edges, so 251 covers pixels 0 to 250.
  region.CreateRectRgn(0, 0, width_ + 1, height_ + 1);
  SetWindowRgn(&region, TRUE);
}

BOOL ColorGroupBox::OnEraseBkgnd(CDC*) { return TRUE; }

void ColorGroupBox::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // The one-pixel edge keeps what is on the screen.
  CRect inside(1, 1, client.Width() - 1, client.Height() - 1);
  dc.FillSolidRect(&inside, FillColor(selected));

  CFont* old = dc.SelectObject(&font_);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(CaptionColor(selected));
  CRect text = client;
  text.left += 5;
  text.top += 5;
  dc.DrawText(GetWindowText(), &text, DT_SINGLELINE | DT_END_ELLIPSIS);
  dc.SelectObject(old);
}

}  // namespace controls
