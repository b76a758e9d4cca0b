#pragma once
// ColorGroupBox: a group box drawn as a filled dark rectangle with its caption; the owner
// marks it selected to light it up. Its window region is set once, when it is attached, to
// the size it gives itself then; a later resize by the owner shows only the part inside.

#include "platform/gdi/Font.h"
#include "platform/ui/Controls.h"

namespace controls {

class ColorGroupBox : public CStatic {
public:
  ColorGroupBox();

  // Written by the owner, followed by a repaint.
  bool selected = false;

  static COLORREF FillColor(bool selected) { return selected ? RGB(80, 80, 80) : RGB(0, 0, 0); }
  static COLORREF CaptionColor(bool selected) { return selected ? RGB(255, 0, 0) : RGB(255, 255, 0); }

  void PreSubclassWindow() override;

protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;

private:
  int width_ = 250;
  int height_ = 50;
  CFont font_;
};

}  // namespace controls
