/*
 * Paints and drives a slider whose position, range and page are plain public numbers; the thumb's
 * pixel is worked out from them whenever it is needed. Dragging and the handled keys go through
 * SetPos, which clamps and invalidates, and then post a message to the parent, while the drawing
 * itself waits for OnPaint. Each loader also builds the mask that lets its picture be drawn
 * without its white. Painting saves the pixels under the thumb and puts them back at the next
 * paint, so that the thumb leaves no trail.
 */
#include "quillon/controls/BitmapSlider.h"

#include <cmath>
#include <cstdlib>

#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "quillon/controls/MemDC.h"

namespace controls {

namespace {

constexpr UINT kVkPageUp = 0x21;
constexpr UINT kVkPageDown = 0x22;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A one-bit mask that is 1 where the picture is white; the picture is then blackened there,
// so that AND-ing the mask and OR-ing the picture draws it with white left out.
void BuildMask(CBitmap& picture, CBitmap& mask) {
  const CSize size = picture.GetSize();
  mask.DeleteObject();
  mask.CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
  CDC pictureDC, maskDC;
  pictureDC.CreateCompatibleDC(nullptr);
  maskDC.CreateCompatibleDC(nullptr);
  CBitmap* oldPicture = pictureDC.SelectObject(&picture);
  CBitmap* oldMask = maskDC.SelectObject(&mask);
  // A copy from colour to one bit gives 1 to the pixels that equal the source's background colour
  // and 0 to the rest, so that colour must be white here.
  pictureDC.SetBkColor(kWhite);
  maskDC.BitBlt(0, 0, size.cx, size.cy, &pictureDC, 0, 0, SRCCOPY);
  // Copied back to colour, mask bit 1 turns black and 0 turns white, so the AND blackens the white
  // areas and leaves the others unchanged.
  pictureDC.SetBkColor(kBlack);
  pictureDC.SetTextColor(kWhite);
  pictureDC.BitBlt(0, 0, size.cx, size.cy, &maskDC, 0, 0, SRCAND);
  pictureDC.SelectObject(oldPicture);
  maskDC.SelectObject(oldMask);
}

void DrawMasked(CDC& dc, int x, int y, CBitmap& picture, CBitmap& mask, bool transparent) {
  const CSize size = picture.GetSize();
  CDC source;
  source.CreateCompatibleDC(&dc);
  CBitmap* old = source.SelectObject(&picture);
  if (transparent) {
    CDC maskDC;
    maskDC.CreateCompatibleDC(&dc);
    CBitmap* oldMask = maskDC.SelectObject(&mask);
    // With these colours mask bit 1 becomes white, which keeps the target under AND, and 0 becomes
    // black, which clears room for the picture that is OR-ed in next.
    const COLORREF text = dc.SetTextColor(kBlack);
    const COLORREF bk = dc.SetBkColor(kWhite);
    dc.BitBlt(x, y, size.cx, size.cy, &maskDC, 0, 0, SRCAND);
    dc.SetTextColor(text);
    dc.SetBkColor(bk);
    dc.BitBlt(x, y, size.cx, size.cy, &source, 0, 0, SRCPAINT);
    maskDC.SelectObject(oldMask);
  } else {
    dc.BitBlt(x, y, size.cx, size.cy, &source, 0, 0, SRCCOPY);
  }
  source.SelectObject(old);
}

}  // namespace

// The centre starts at half a thumb and travels width - thumbWidth pixels: for range 0 to 100,
// width 220 and thumb 20, position 50 gives 0.5 * 200 + 10 = 110.
int SliderPixelFromPos(int pos, int minimum, int maximum, int width, int thumbWidth) {
  if (maximum == minimum) return thumbWidth / 2;
  const double fraction = static_cast<double>(pos - minimum) / static_cast<double>(maximum - minimum);
  return static_cast<int>(std::trunc(fraction * (width - thumbWidth))) + thumbWidth / 2;
}

int SliderPosFromPixel(int pixel, int minimum, int maximum, int width, int thumbWidth) {
  // Avoids a division by zero, also before a bitmap is loaded, when both widths are 0.
  if (width == thumbWidth) return minimum;
  const double fraction = static_cast<double>(pixel - thumbWidth / 2) / static_cast<double>(width - thumbWidth);
  return static_cast<int>(std::trunc(fraction * (maximum - minimum) + minimum));
}

bool CBitmapSlider::SetChannelBitmap(unsigned id) {
  channel_.DeleteObject();
  channelMask_.DeleteObject();
  if (!channel_.LoadBitmap(id)) return false;
  BuildMask(channel_, channelMask_);
  const CSize size = channel_.GetSize();
  width_ = size.cx;
  height_ = size.cy;
  // The resize comes before GetClientRect, so that client_, which OnPaint draws into, has the new
  // size.
  SetWindowPos(nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(&client_);
  channelTransparent_ = true;
  channelSet_ = true;
  return true;
}

bool CBitmapSlider::SetThumbBitmap(unsigned id) {
  thumb_.DeleteObject();
  thumbMask_.DeleteObject();
  if (!thumb_.LoadBitmap(id)) return false;
  BuildMask(thumb_, thumbMask_);
  const CSize size = thumb_.GetSize();
  thumbWidth_ = size.cx;
  thumbHeight_ = size.cy;
  // Without a channel picture the control keeps its own size, and the thumb travels along its
  // client area.
  if (!channelSet_) {
    GetClientRect(&client_);
    width_ = client_.Width();
    height_ = client_.Height();
  }
  thumbTransparent_ = true;
  thumbSet_ = true;
  return true;
}

void CBitmapSlider::SetPos(int value) {
  // If the limits are crossed the minimum wins: minimum 10 and maximum 5 give 10 for every value.
  position = std::max(std::min(value, maximum), minimum);
  Invalidate(FALSE);
}

BOOL CBitmapSlider::OnEraseBkgnd(CDC*) { return TRUE; }

void CBitmapSlider::OnPaint() {
  CPaintDC paint(this);
  const bool seeThrough = channelTransparent_ || !channelSet_;
  CMYMemDC dc(&paint, &client_, channelTransparent_);

  // DrawFocusRect inverts pixels, so a second call on the same rectangle removes the one left by
  // the previous paint.
  if (focusRectShown_ && seeThrough) {
    dc.DrawFocusRect(&client_);
    focusRectShown_ = false;
  }
  if (channelSet_) DrawMasked(dc, 0, 0, channel_, channelMask_, channelTransparent_);

  // previousX_ is -1 when nothing is saved. The old pixels go back before the new ones are taken,
  // or the copy would contain the old thumb.
  if (previousX_ != -1) {
    CDC saved;
    saved.CreateCompatibleDC(&dc);
    CBitmap* old = saved.SelectObject(&thumbBackground_);
    dc.BitBlt(previousX_, previousY_, thumbWidth_, thumbHeight_, &saved, 0, 0, SRCCOPY);
    saved.SelectObject(old);
    previousX_ = -1;
  }

  // A disabled slider shows no thumb, and previousX_ then stays -1 for the next paint.
  if (thumbSet_ && IsWindowEnabled()) {
    const int x = ThumbCentre() - thumbWidth_ / 2;
    const int y = 0;
    if (seeThrough) {
      thumbBackground_.DeleteObject();
      thumbBackground_.CreateCompatibleBitmap(&dc, thumbWidth_, thumbHeight_);
      CDC saved;
      saved.CreateCompatibleDC(&dc);
      CBitmap* old = saved.SelectObject(&thumbBackground_);
      saved.BitBlt(0, 0, thumbWidth_, thumbHeight_, &dc, x, y, SRCCOPY);
      saved.SelectObject(old);
      previousX_ = x;
      previousY_ = y;
    }
    DrawMasked(dc, x, y, thumb_, thumbMask_, thumbTransparent_);
  }

  if (drawFocusRect && focused_ && IsWindowEnabled()) {
    dc.DrawFocusRect(&client_);
    focusRectShown_ = true;
  }
}

void CBitmapSlider::OnLButtonDown(UINT, CPoint point) {
  if (!IsWindowEnabled()) return;
  // With the capture held, moves and the release still arrive when the pointer leaves the control.
  SetCapture();
  SetFocus();
  dragging_ = true;
  // With a thumb of 20 centred at 110, a press at 116 keeps an offset of 6, while one at 150 is 40
  // away and gets offset 0.
  const int d = point.x - ThumbCentre();
  // Far from the thumb its centre jumps to the pointer; on it, the grabbed point stays put.
  dragOffset_ = std::abs(d) > thumbWidth_ / 2 ? 0 : d;
  Drag(point);
  Invalidate(FALSE);
}

void CBitmapSlider::OnMouseMove(UINT, CPoint point) {
  if (!IsWindowEnabled() || !dragging_) return;
  Drag(point);
}

void CBitmapSlider::Drag(CPoint point) {
  const int half = thumbWidth_ / 2;
  // Keeps the whole thumb inside the channel. The inner max keeps the upper bound from falling
  // below the lower one, which std::clamp does not allow.
  const int target = std::clamp(point.x - dragOffset_, half, std::max(half, width_ - half));
  // Pixels are compared, not positions: with range 0 to 100, width 220 and thumb 20, target 111 is
  // reported as position 50 though the centre stays at 110.
  if (target == ThumbCentre()) return;
  SetPos(SliderPosFromPixel(target, minimum, maximum, width_, thumbWidth_));
  Notify(WM_SLIDER_MOVING);
}

void CBitmapSlider::OnLButtonUp(UINT, CPoint) {
  if (!IsWindowEnabled()) return;
  if (GetCapture() == this) Desktop()->Input().ReleaseCapture();
  dragging_ = false;
  Invalidate(FALSE);
  Notify(WM_SLIDER_MOVED);
}

UINT CBitmapSlider::OnGetDlgCode() {
  // Every key but Tab, so that Tab still moves the focus.
  if (GetKeyState(VK_TAB) < 0) return CStatic::OnGetDlgCode();
  // Otherwise a dialog would use the arrow keys to move between controls and OnKeyDown would not
  // get them.
  return DLGC_WANTALLKEYS;
}

void CBitmapSlider::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (!IsWindowEnabled()) return;
  int next;
  switch (key) {
    case kVkPageUp: next = position - page; break;
    case kVkPageDown: next = position + page; break;
    case VK_END: next = maximum; break;
    case VK_HOME: next = minimum; break;
    case VK_LEFT:
    case VK_UP: next = position - 1; break;
    case VK_RIGHT:
    case VK_DOWN: next = position + 1; break;
    default: CStatic::OnKeyDown(key, repeat, flags); return;
  }
  // next may lie outside the range and SetPos clamps it: position 90 plus page 20 gives 110, which
  // becomes 100.
  SetPos(next);
  Notify(WM_SLIDER_MOVED);
}

void CBitmapSlider::OnSetFocus(CWnd*) {
  focused_ = true;
  Invalidate(FALSE);
}

void CBitmapSlider::OnKillFocus(CWnd*) {
  focused_ = false;
  Invalidate(FALSE);
}

void CBitmapSlider::OnDestroy() {
  channel_.DeleteObject();
  channelMask_.DeleteObject();
  thumb_.DeleteObject();
  thumbMask_.DeleteObject();
  thumbBackground_.DeleteObject();
  // The saved pixels are gone, so there is nothing left to put back.
  previousX_ = -1;
  CStatic::OnDestroy();
}

void CBitmapSlider::Notify(UINT message) {
  // The message is posted, so it carries the position of this moment; the field may have changed
  // when the parent reads it.
  if (CWnd* parent = GetParent()) parent->PostMessage(message, static_cast<WPARAM>(GetDlgCtrlID()), position);
}

}  // namespace controls
