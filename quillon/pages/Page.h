#pragma once
// What the four setting pages share: each is a child dialog of the main window that paints
// over the main window's skin without erasing it, and leaves Enter and Esc to the main window.

#include "platform/gdi/PackedBitmap.h"
#include "platform/ui/Dialog.h"

namespace pages {

class Page : public CDialogEx {
public:
  using CDialogEx::CDialogEx;

  // The main window's skin (its background bitmap), which PaintSkinUnder copies from; set by
  // the main window, which keeps it as long as the page.
  void SetSkin(const gdi::PackedBitmap* skin) { skin_ = skin; }

protected:
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnOK() override {}
  void OnCancel() override {}

  // Copies the main window's skin under the page onto the page. A page that draws translucent
  // panels starts each paint with it, so the panels always lie over the skin and never over
  // their own previous paint, whoever asked for the repaint.
  void PaintSkinUnder(CDC& dc);

private:
  const gdi::PackedBitmap* skin_ = nullptr;
};

}  // namespace pages
