#pragma once
// PNGStatic: a static control that shows one PNG picture at its top-left corner.

#include "platform/gdi/Image.h"
#include "platform/ui/Controls.h"

namespace controls {

class PNGStatic : public CStatic {
public:
  // Loads the picture (reporting a missing one with the "not loaded" box), then repaints.
  void Load(unsigned id);
  const CImage& Image() const { return image_; }

  void PreSubclassWindow() override;

protected:
  void OnPaint() override;

private:
  CImage image_;
};

}  // namespace controls
