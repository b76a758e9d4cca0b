/*
 * The look is a stack of pictures: mouse handlers move `state` between unchecked, hover and
 * checked and ask for a repaint, LayersFor turns that state and the item state into a list of
 * layers, and DrawLayer draws them in turn. Each layer that has an image also draws the caption in
 * that layer's colour, so the colour of the last one ends on top.
 */
#include "quillon/controls/PngCheckRadio.h"

#include "platform/sys/Utf8.h"
#include "platform/ui/PaintDC.h"
#include "quillon/controls/LeaveFlags.h"
#include "quillon/controls/PngImage.h"

namespace controls {

namespace {

constexpr COLORREF kLayerCaptionColor[4] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 0), RGB(255, 0, 0)};
// Between the box and its caption, so the caption does not touch the box.
constexpr int kCaptionGap = 4;

}  // namespace

// With item state 0, the states 1, 2 and 3 each give a single picture. With ODS_SELECTED, state 3
// gives under-layer, unchecked, checked; any other nonzero item state just puts the under-layer
// below the state's own picture.
std::vector<PNGCheckRadio::Layer> PNGCheckRadio::LayersFor(int state, UINT itemState) {
  const bool selected = (itemState & ODS_SELECTED) != 0;
  std::vector<Layer> layers;
  if (state == 0 || itemState != 0) layers.push_back(kUnderLayer);
  if (state == kUnchecked || selected) layers.push_back(kUncheckedLayer);
  if (state == kHover) layers.push_back(kHoverLayer);
  if (state == kChecked || selected) layers.push_back(kCheckedLayer);
  return layers;
}

void PNGCheckRadio::PreSubclassWindow() {
  ModifyStyle(0, BS_OWNERDRAW);
  // Its pictures and caption have no background of their own: it repaints with what lies under it.
  ModifyStyleEx(0, WS_EX_TRANSPARENT);
}

void PNGCheckRadio::OnLButtonDown(UINT flags, CPoint point) {
  // Hover counts as not checked, so a press on a hovering control checks it.
  state = state == kChecked ? kUnchecked : kChecked;
  Invalidate(FALSE);
  CButton::OnLButtonDown(flags, point);
}

void PNGCheckRadio::OnLButtonUp(UINT flags, CPoint point) {
  // A press that unchecked the control ends in hover; the unchecked look returns once the pointer
  // leaves.
  if (state != kChecked) state = kHover;
  Invalidate(FALSE);
  CButton::OnLButtonUp(flags, point);
}

void PNGCheckRadio::OnMouseMove(UINT flags, CPoint point) {
  if (state != kChecked) {
    auto& shared = SharedLeaveFlags::Instance().checkRadio;
    if (!shared) {
      TRACKMOUSEEVENT tme;
      tme.dwFlags = TME_LEAVE;
      tme.hwndTrack = m_hWnd;
      ::TrackMouseEvent(&tme);
      shared = true;
    }
    CRect client;
    GetClientRect(&client);
    state = client.PtInRect(point) ? kHover : kUnchecked;
    Invalidate(FALSE);
  }
  CButton::OnMouseMove(flags, point);
}

void PNGCheckRadio::OnMouseLeave() {
  SharedLeaveFlags::Instance().checkRadio = false;
  if (state != kChecked) state = kUnchecked;
  Invalidate(FALSE);
  CButton::OnMouseLeave();
}

BOOL PNGCheckRadio::OnEraseBkgnd(CDC*) { return TRUE; }

void PNGCheckRadio::DrawItem(LPDRAWITEMSTRUCT dis) {
  caption_ = GetWindowText();
  CClientDC dc(this);
  for (Layer layer : LayersFor(state, dis ? dis->itemState : 0)) DrawLayer(dc, layer);
}

void PNGCheckRadio::DrawLayer(CDC& dc, Layer layer) {
  const unsigned ids[4] = {underLayerId, uncheckedId, hoverId, checkedId};
  CImage& image = images_[layer];
  if (ids[layer] != 0) (void)LoadPngResource(image, ids[layer]);  // a missing layer is not drawn
  if (image.IsNull()) {
    ShowLoadFailure(this);
    return;
  }
  if (image.GetBPP() == 32) PremultiplyAlpha(image);
  image.Draw(&dc, 0, 0);
  if (observer_) observer_(layer);

  CRect client;
  GetClientRect(&client);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kLayerCaptionColor[layer]);
  const int left = image.GetWidth() + kCaptionGap;
  // Allows 16 units of width for each UTF-16 unit, so a caption of three units gets 48; text too
  // wide for that ends in an ellipsis.
  CRect text(left, 0, left + 16 * static_cast<int>(sys::Utf16Length(caption_)), client.Height());
  dc.DrawText(caption_, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

}  // namespace controls
