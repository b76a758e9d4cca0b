/*
 * Drawing lands in a bitmap of the target's device size, and the destructor copies it back; for a
 * printing target no bitmap is made and the destructor does nothing.
 */
#include "quillon/controls/MemDC.h"

namespace controls {

CMYMemDC::CMYMemDC(CDC* target, const CRect* rect, bool copyBackground) : target_(target) {
  if (!target_) return;
  if (rect) {
    rect_ = *rect;
  } else {
    target_->GetClipBox(&rect_);
  }
  memory_ = !target_->IsPrinting();
  if (!memory_) return;

  CreateCompatibleDC(target_);
  CRect device = rect_;
  target_->LPtoDP(&device);
  bitmap_.CreateCompatibleBitmap(target_, device.Width(), device.Height());
  displaced_ = SelectObject(&bitmap_);
  SetMapMode(target_->GetMapMode());
  SetWindowExt(target_->GetWindowExt());
  SetViewportExt(target_->GetViewportExt());
  target_->DPtoLP(&device);
  rect_ = device;
  // The bitmap's pixels start at 0, 0; moving the origin to rect_'s corner lets callers draw with
  // the target's own logical coordinates.
  SetWindowOrg(rect_.left, rect_.top);

  if (copyBackground) {
    BitBlt(rect_.left, rect_.top, rect_.Width(), rect_.Height(), target_, rect_.left, rect_.top, SRCCOPY);
  } else {
    FillSolidRect(&rect_, target_->GetBkColor());
  }
}

CMYMemDC::~CMYMemDC() {
  if (!target_ || !memory_) return;
  target_->BitBlt(rect_.left, rect_.top, rect_.Width(), rect_.Height(), this, rect_.left, rect_.top, SRCCOPY);
  if (displaced_) SelectObject(displaced_);
}

}  // namespace controls
