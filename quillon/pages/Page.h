#pragma once
// What the four setting pages share: each is a child dialog of the main window that paints
// over the main window's skin without erasing it, and leaves Enter and Esc to the main window.

#include "platform/gdi/Bitmap.h"
#include "platform/ui/Dialog.h"

namespace pages {

class Page : public CDialogEx {
public:
  using CDialogEx::CDialogEx;

protected:
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnOK() override {}
  void OnCancel() override {}

  // Copies the main window's skin under the page onto the page. A page that draws translucent
  // panels starts each paint with it, so the panels always lie over the skin and never over
  // their own previous paint, whoever asked for the repaint.
  void PaintSkinUnder(CDC& dc);

private:
  CBitmap skin_;  // the part of the skin under the page, taken at the first paint
  CPoint skinOrigin_{-1, -1};
};

}  // namespace pages
