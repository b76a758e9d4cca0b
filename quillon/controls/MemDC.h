#pragma once
// CMYMemDC: an off-screen context that collects a paint in a memory bitmap laid over the
// target's coordinates and copies it to the target in one blit when it goes.

#include "platform/gdi/DC.h"

namespace controls {

class CMYMemDC : public CDC {
public:
  // rect: the area to draw, in the target's logical coordinates (null: the target's clip
  // box). copyBackground: start from the target's pixels instead of its background colour.
  explicit CMYMemDC(CDC* target, const CRect* rect = nullptr, bool copyBackground = false);
  ~CMYMemDC() override;

  const CRect& Rect() const { return rect_; }

private:
  CDC* target_;
  CRect rect_;
  CBitmap bitmap_;
  CBitmap* displaced_ = nullptr;
  bool memory_ = false;
};

}  // namespace controls
