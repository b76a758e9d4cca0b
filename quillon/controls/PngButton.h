#pragma once
// CPNGButton: a push button drawn from four pictures (normal, hover, pressed, disabled) with
// a centred caption whose colour follows the state.

#include <memory>
#include <string_view>

#include "platform/gdi/Font.h"
#include "platform/gdi/Image.h"
#include "platform/ui/Controls.h"

namespace controls {

enum class ButtonPicture { Normal, Hover, Pressed, Disabled };

struct ButtonLook {
  ButtonPicture picture;
  COLORREF captionColor;
  int captionOffset;  // the caption moves this far right and down
  bool operator==(const ButtonLook&) const = default;
};

// The look for a state, first matching rule wins: disabled, held down (selected), not under
// the pointer, under the pointer and pressed, under the pointer.
ButtonLook ChooseButtonLook(bool disabled, bool selected, bool hover, bool pressed);

class CPNGButton : public CButton {
public:
  CPNGButton();

  // Each replaces that state's picture when the resource exists and keeps it otherwise.
  void SetNormalImage(unsigned id, std::string_view type);
  void SetHoverImage(unsigned id, std::string_view type);
  void SetPressedImage(unsigned id, std::string_view type);
  void SetDisabledImage(unsigned id, std::string_view type);

  bool Hover() const { return hover_; }
  bool Pressed() const { return pressed_; }
  const CImage* Picture(ButtonPicture which) const { return pictures_[static_cast<int>(which)].get(); }

  void PreSubclassWindow() override;
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  BOOL OnEraseBkgnd(CDC* dc) override;

private:
  void SetPicture(ButtonPicture which, unsigned id, std::string_view type);

  std::unique_ptr<CImage> pictures_[4];
  bool hover_ = false;
  bool pressed_ = false;
  CFont font_;
};

}  // namespace controls
