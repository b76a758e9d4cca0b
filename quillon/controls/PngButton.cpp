/*
 * Mouse messages keep the hover_ and pressed_ flags and ask for repaints; DrawItem joins them with
 * the item state it is handed, lets ChooseButtonLook pick picture, caption colour and offset, and
 * draws the picture with the caption over it. While the pointer is inside, the button holds the
 * mouse capture, which is how it still gets the move that takes the pointer out. A state without a
 * picture shows the caption alone.
 */
#include "quillon/controls/PngButton.h"

#include "platform/ui/Desktop.h"
#include "quillon/controls/PngImage.h"

namespace controls {

namespace {
constexpr COLORREF kGrey = RGB(200, 200, 200);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }
}  // namespace

// The order of the tests matters: a selected button without hover still gets the pressed picture,
// while pressed without hover gives the normal one.
ButtonLook ChooseButtonLook(bool disabled, bool selected, bool hover, bool pressed) {
  if (disabled) return {ButtonPicture::Disabled, kGrey, 0};
  if (selected) return {ButtonPicture::Pressed, kRed, 1};
  if (!hover) return {ButtonPicture::Normal, kGreen, 0};
  if (pressed) return {ButtonPicture::Pressed, kRed, 1};
  return {ButtonPicture::Hover, kYellow, 0};
}

CPNGButton::CPNGButton() { font_.CreatePointFont(120, "隶书"); }

void CPNGButton::SetPicture(ButtonPicture which, unsigned id, std::string_view type) {
  if (auto image = CreatePngImage(id, type)) pictures_[static_cast<int>(which)] = std::move(image);
}

void CPNGButton::SetNormalImage(unsigned id, std::string_view type) { SetPicture(ButtonPicture::Normal, id, type); }
void CPNGButton::SetHoverImage(unsigned id, std::string_view type) { SetPicture(ButtonPicture::Hover, id, type); }
void CPNGButton::SetPressedImage(unsigned id, std::string_view type) { SetPicture(ButtonPicture::Pressed, id, type); }
void CPNGButton::SetDisabledImage(unsigned id, std::string_view type) { SetPicture(ButtonPicture::Disabled, id, type); }

void CPNGButton::PreSubclassWindow() {
  ModifyStyle(0, BS_OWNERDRAW);
  // The pictures' edges are translucent: the button repaints with what lies under it.
  ModifyStyleEx(0, WS_EX_TRANSPARENT);
}

void CPNGButton::OnMouseMove(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  if (client.PtInRect(point)) {
    // Ends a press whose release went elsewhere: the flags say the left button is up.
    if (!(flags & MK_LBUTTON)) pressed_ = false;
    if (GetCapture() != this) SetCapture();
    if (!hover_) {
      hover_ = true;
      SetFocus();
      Invalidate(FALSE);
    }
  } else {
    if (GetCapture() == this) Desktop()->Input().ReleaseCapture();
    hover_ = false;
    Invalidate(FALSE);
  }
  CButton::OnMouseMove(flags, point);
}

void CPNGButton::OnLButtonDown(UINT flags, CPoint point) {
  pressed_ = true;
  CButton::OnLButtonDown(flags, point);
}

void CPNGButton::OnLButtonUp(UINT flags, CPoint point) {
  if (pressed_) {
    Invalidate(FALSE);
    pressed_ = false;
  }
  // The look leaves hover after a release; the next move inside the client sets hover_ again and
  // repaints.
  hover_ = false;
  CButton::OnLButtonUp(flags, point);
}

BOOL CPNGButton::OnEraseBkgnd(CDC*) { return TRUE; }

void CPNGButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || !dis->pDC) return;
  CDC& dc = *dis->pDC;
  const ButtonLook look =
      ChooseButtonLook((dis->itemState & ODS_DISABLED) != 0, (dis->itemState & ODS_SELECTED) != 0, hover_, pressed_);
  CRect client;
  GetClientRect(&client);
  if (const CImage* picture = Picture(look.picture)) picture->Draw(&dc, client);

  const std::string caption = GetWindowText();
  if (IsBlank(caption)) return;
  // The context belongs to the caller, so its own font is put back at the end.
  CFont* oldFont = dc.SelectObject(&font_);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(look.captionColor);
  CRect text = client;
  text.OffsetRect(look.captionOffset, look.captionOffset);
  dc.DrawText(caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(oldFont);
}

}  // namespace controls
