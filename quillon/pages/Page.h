#pragma once
// What the four setting pages share: each is a child dialog of the main window that paints
// over the main window's skin without erasing it, and leaves Enter and Esc to the main window.
// The main window makes them transparent children (WS_EX_TRANSPARENT), so any part of a page
// repaints over the skin the main window paints there first, never over its own last paint.

#include "platform/ui/Dialog.h"

namespace pages {

class Page : public CDialogEx {
public:
  using CDialogEx::CDialogEx;

protected:
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnOK() override {}
  void OnCancel() override {}
};

}  // namespace pages
