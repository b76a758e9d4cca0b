#pragma once
// CAlphaButton: a push button drawn as a translucent dark box with a one-pixel frame,
// blended over whatever lies under it, with a centred caption and a tooltip repeating it.
// It never restores the pixels under itself, so every repaint blends over the previous one
// until the parent repaints that area.

#include <cstdint>
#include <string_view>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Font.h"
#include "platform/ui/Controls.h"

namespace controls {

class CAlphaButton : public CButton {
public:
  enum State : int { kNormal = 1, kHover = 2, kPressed = 3 };

  CAlphaButton();

  // Set by the owner before the button is shown.
  std::uint8_t fillAlpha = 200;
  std::uint8_t frameAlpha = 200;

  // Window text and tooltip text, then a repaint.
  void SetCaption(std::string_view text);

  int State() const { return state_; }
  const CToolTipCtrl& ToolTip() const { return tooltip_; }

  void PreSubclassWindow() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnWindowPosChanged(WINDOWPOS* pos) override;

private:
  void ApplyRegion();
  CRect RectInParent() const;

  int textMargin_ = 5;
  int tipWidth_ = 50;
  int state_ = kNormal;
  int corner_ = 2;
  COLORREF textColor_;
  CFont font_;
  CToolTipCtrl tooltip_;
  // The parent's pixels under the button, taken when it was last moved or resized.
  CBitmap background_;
  CRect placed_;
};

}  // namespace controls
