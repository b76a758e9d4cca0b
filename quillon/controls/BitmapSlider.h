#pragma once
// CBitmapSlider: a horizontal slider drawn from a channel bitmap (which gives the control its
// size) and a thumb bitmap moving along its top edge, white being transparent in both. It
// does all its own drawing and input and tells its parent through two posted messages, with
// the control id as wParam and the new position as lParam.

#include "platform/gdi/Bitmap.h"
#include "platform/ui/Controls.h"

namespace controls {

constexpr UINT WM_SLIDER_MOVING = WM_USER + 9425;  // while dragging, each new thumb pixel
constexpr UINT WM_SLIDER_MOVED = WM_USER + 9426;   // on release, and after each handled key
constexpr unsigned kThumbBitmapId = 154;

// The thumb centre for a position, and the position for a thumb centre; both truncate
// toward zero. An empty range or a thumb as wide as the channel maps everything to the
// first pixel / the minimum.
int SliderPixelFromPos(int pos, int minimum, int maximum, int width, int thumbWidth);
int SliderPosFromPixel(int pixel, int minimum, int maximum, int width, int thumbWidth);

class CBitmapSlider : public CStatic {
public:
  // Written directly by the owner, who repaints afterwards.
  int maximum = 100;
  int minimum = 0;
  int position = 0;
  int page = 20;
  bool drawFocusRect = true;

  // Loads the channel and sizes the control to it; false when the bitmap is missing.
  bool SetChannelBitmap(unsigned id);
  bool SetThumbBitmap(unsigned id = kThumbBitmapId);
  // Clamped to [minimum, maximum] (maximum first); repaints, notifies nobody.
  void SetPos(int value);

  int Width() const { return width_; }
  int ThumbWidth() const { return thumbWidth_; }
  bool Dragging() const { return dragging_; }
  int ThumbCentre() const { return SliderPixelFromPos(position, minimum, maximum, width_, thumbWidth_); }

protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  UINT OnGetDlgCode() override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnSetFocus(CWnd* oldWnd) override;
  void OnKillFocus(CWnd* newWnd) override;
  void OnDestroy() override;

private:
  void Drag(CPoint point);
  void Notify(UINT message);

  CRect client_;
  int width_ = 0;
  int height_ = 0;
  int thumbWidth_ = 0;
  int thumbHeight_ = 0;
  CBitmap channel_, channelMask_;
  CBitmap thumb_, thumbMask_;
  CBitmap thumbBackground_;
  int previousX_ = -1;
  int previousY_ = -1;
  bool channelSet_ = false;
  bool thumbSet_ = false;
  bool channelTransparent_ = false;
  bool thumbTransparent_ = false;
  bool dragging_ = false;
  int dragOffset_ = 0;
  bool focused_ = false;
  bool focusRectShown_ = false;
};

}  // namespace controls
