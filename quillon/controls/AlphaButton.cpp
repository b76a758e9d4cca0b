/*
 * Draws a push button whose fill and frame are blended over what is already on screen. The mouse
 * handlers only set state_ and invalidate; DrawItem turns that state into the frame colour and the
 * caption's position. Hover tracking depends on a leave flag held in a shared object rather than
 * in the button. When the button moves or changes size, OnWindowPosChanged compares the new place
 * with placed_ and saves the parent's pixels there in background_.
 */
#include "quillon/controls/AlphaButton.h"

#include "platform/gdi/Rgn.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/PaintDC.h"
#include "quillon/controls/ColorBlend.h"
#include "quillon/controls/LeaveFlags.h"

namespace controls {

namespace {
constexpr COLORREF kFrameNormal = RGB(255, 255, 255);
constexpr COLORREF kFrameLit = RGB(255, 255, 0);
// A disabled button (no mouse present) greys its frame and caption, as the picture buttons do.
constexpr COLORREF kDisabled = RGB(120, 120, 120);
}  // namespace

// CreatePointFont counts in tenths of a point, so 100 is a 10-point font.
CAlphaButton::CAlphaButton() : textColor_(RGB(255, 255, 255)) { font_.CreatePointFont(100, "宋体"); }

// Does the setup that needs a window handle, which the constructor does not have yet. Without
// BS_OWNERDRAW, DrawItem would not be called.
void CAlphaButton::PreSubclassWindow() {
  ModifyStyle(0, BS_OWNERDRAW);
  // Its box is translucent: it repaints with what lies under it, never over its own paint.
  ModifyStyleEx(0, WS_EX_TRANSPARENT);
  tooltip_.Create(this, TTS_ALWAYSTIP);
  tooltip_.SetMaxTipWidth(tipWidth_);
  tooltip_.AddTool(this, GetWindowText());
  ApplyRegion();
  // Recorded before the window is hidden, so a position message caused by hiding finds neither a
  // move nor a new size.
  placed_ = RectInParent();
  // The owner shows the button when it is ready.
  ShowWindow(SW_HIDE);
}

void CAlphaButton::ApplyRegion() {
  CRect client;
  GetClientRect(&client);
  CRgn region;
  // The region leaves out its right and bottom edges, so it is made two pixels larger than the
  // client area to keep the frame lines on those sides.
  region.CreateRoundRectRgn(0, 0, client.Width() + 2, client.Height() + 2, corner_, corner_);
  SetWindowRgn(&region, FALSE);
}

CRect CAlphaButton::RectInParent() const {
  CRect r;
  GetWindowRect(&r);
  // GetWindowRect gives screen coordinates; without a parent they are returned unconverted.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
  return r;
}

void CAlphaButton::SetCaption(std::string_view text) {
  SetWindowText(text);
  tooltip_.UpdateTipText(text, this);
  Invalidate(FALSE);
}

// The tooltip has to be handed the button's mouse messages before they are dispatched, or it
// cannot tell when to appear or go away.
BOOL CAlphaButton::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP) {
    if (tooltip_.GetSafeHwnd()) tooltip_.RelayEvent(msg);
  }
  return CButton::PreTranslateMessage(msg);
}

void CAlphaButton::OnMouseMove(UINT flags, CPoint point) {
  auto& shared = SharedLeaveFlags::Instance().alphaButton;
  // While the flag is set, further moves neither ask for tracking nor repaint. A TME_LEAVE request
  // is used up by one leave message, so OnMouseLeave clears the flag and the next move asks again.
  if (!shared) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    ::TrackMouseEvent(&tme);
    shared = true;
    state_ = kHover;
    Invalidate(FALSE);
  }
  CButton::OnMouseMove(flags, point);
}

void CAlphaButton::OnMouseLeave() {
  SharedLeaveFlags::Instance().alphaButton = false;
  state_ = kNormal;
  Invalidate(FALSE);
  CButton::OnMouseLeave();
}

void CAlphaButton::OnLButtonDown(UINT flags, CPoint point) {
  state_ = kPressed;
  Invalidate(FALSE);
  CButton::OnLButtonDown(flags, point);
}

void CAlphaButton::OnLButtonUp(UINT flags, CPoint point) {
  state_ = kHover;
  Invalidate(FALSE);
  CButton::OnLButtonUp(flags, point);
}

// Claims the erasing is done without painting, so that DrawItem blends over the pixels already
// there instead of a filled background.
BOOL CAlphaButton::OnEraseBkgnd(CDC*) { return TRUE; }

void CAlphaButton::OnWindowPosChanged(WINDOWPOS* pos) {
  CButton::OnWindowPosChanged(pos);
  const CRect now = RectInParent();
  const bool moved = now.TopLeft() != placed_.TopLeft();
  const bool sized = now.Size() != placed_.Size();
  // Updated even when the method returns early below, so the next change is measured from the
  // latest place.
  placed_ = now;
  CWnd* parent = GetParent();
  if ((!moved && !sized) || !parent || !parent->IsWindowVisible()) return;

  // Put back what was saved, then keep what the parent shows at the new place.
  if (background_.IsCreated()) {
    CClientDC self(this);
    CDC saved;
    saved.CreateCompatibleDC(&self);
    CBitmap* old = saved.SelectObject(&background_);
    const CSize size = background_.GetSize();
    self.BitBlt(0, 0, size.cx, size.cy, &saved, 0, 0, SRCCOPY);
    saved.SelectObject(old);
  }
  CClientDC parentDC(parent);
  background_.DeleteObject();
  background_.CreateCompatibleBitmap(&parentDC, now.Width(), now.Height());
  CDC copy;
  copy.CreateCompatibleDC(&parentDC);
  CBitmap* old = copy.SelectObject(&background_);
  copy.BitBlt(0, 0, now.Width(), now.Height(), &parentDC, now.left, now.top, SRCCOPY);
  // Takes background_ out of the device context, since a bitmap that is still selected cannot be
  // deleted on the next move.
  copy.SelectObject(old);
  if (moved) Invalidate(FALSE);
}

void CAlphaButton::DrawItem(LPDRAWITEMSTRUCT) {
  // Repeated at each paint so that the window's shape follows its current size.
  ApplyRegion();
  CClientDC dc(this);
  CRect client;
  GetClientRect(&client);
  const int w = client.Width();
  const int h = client.Height();

  CRgn clip;
  clip.CreateRoundRectRgn(0, 0, w + 2, h + 2, corner_, corner_);
  dc.SelectClipRgn(&clip);
  // Inset by one pixel on each side, so the frame lines are not blended over the fill.
  BlendColor(dc, CRect(1, 1, w - 1, h - 1), RGB(0, 0, 0), fillAlpha);
  const bool enabled = IsWindowEnabled() != FALSE;
  // Disabled wins over the mouse state; hover and pressed share the lit colour and differ only in
  // the caption's shift.
  const COLORREF frame = !enabled ? kDisabled : state_ == kNormal ? kFrameNormal : kFrameLit;
  BlendColor(dc, CRect(0, 0, w, 1), frame, frameAlpha);
  BlendColor(dc, CRect(0, h - 1, w, h), frame, frameAlpha);
  BlendColor(dc, CRect(0, 0, 1, h), frame, frameAlpha);
  BlendColor(dc, CRect(w - 1, 0, w, h), frame, frameAlpha);

  dc.SetTextColor(enabled ? textColor_ : kDisabled);
  dc.SetBkMode(TRANSPARENT);
  CFont* oldFont = dc.SelectObject(&font_);
  CRect text(textMargin_, 0, w - textMargin_, h);
  if (state_ == kPressed) text.OffsetRect(1, 1);
  dc.DrawText(GetWindowText(), &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);
  // Puts the old font back so that font_ is not left selected in the device context.
  dc.SelectObject(oldFont);
}

}  // namespace controls
