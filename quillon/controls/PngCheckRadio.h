#pragma once
// PNGCheckRadio: a check box or radio button drawn from PNG pictures with its caption beside
// them. It keeps and shows its own state only; grouping radios and acting on a change is the
// owner's job. A click toggles on the button-down; a checked control ignores the pointer.
// Every paint reloads, premultiplies and draws each picture it needs.

#include <functional>

#include "platform/gdi/Image.h"
#include "platform/ui/Controls.h"

namespace controls {

class PNGCheckRadio : public CButton {
public:
  enum State : int { kUnchecked = 1, kHover = 2, kChecked = 3 };
  enum Layer : int { kUnderLayer = 0, kUncheckedLayer = 1, kHoverLayer = 2, kCheckedLayer = 3 };

  // Read and written by the owner, who repaints after writing.
  int state = kUnchecked;
  // PNG ids of the four pictures; 0 leaves that picture's image as it is.
  unsigned underLayerId = 0;
  unsigned uncheckedId = 0;
  unsigned hoverId = 0;
  unsigned checkedId = 0;
  // The pictures every window of the program gives its boxes: under-layer 158, unchecked 156,
  // hover 155, checked 157.
  void UseSkinPictures() {
    underLayerId = 158;
    uncheckedId = 156;
    hoverId = 155;
    checkedId = 157;
  }

  // The pictures drawn for a draw-item state, in drawing order.
  static std::vector<Layer> LayersFor(int state, UINT itemState);

  const std::string& Caption() const { return caption_; }
  // Called with each picture as it is drawn (tests and diagnostics).
  void SetLayerObserver(std::function<void(Layer)> observer) { observer_ = std::move(observer); }

  void PreSubclassWindow() override;
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  BOOL OnEraseBkgnd(CDC* dc) override;

private:
  void DrawLayer(CDC& dc, Layer layer);

  CImage images_[4];
  std::string caption_;
  std::function<void(Layer)> observer_;
};

}  // namespace controls
