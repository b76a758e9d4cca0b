/*
 * Runs the page that edits the receiver's two strings and the mouse's breathing light and starts a
 * factory reset. Images are passed in to fill the controls and passed in again to collect from
 * them, with the word layout left to the device codecs. A click on the breathing box is the
 * exception: it writes straight into the host's TX image and marks it for reconfiguring. The host
 * pointer may be null, in which case clicks change nothing outside the page.
 */
#include "quillon/pages/AdvancedSetting.h"

#include <algorithm>

#include "platform/ui/Controls.h"
#include "platform/ui/PaintDC.h"
#include "quillon/controls/FramedPanel.h"
#include "quillon/pages/WarnDialog.h"
#include "quillon/res/Dialogs.h"

namespace pages {

using namespace res::advanced;

namespace {

constexpr COLORREF kYellow = RGB(255, 255, 0);
// The reset button's pictures are wide enough for its caption in the button font.
constexpr CRect kResetButtonRect(120, 230, 260, 260);  // centred where an 80-pixel button stood
constexpr CRect kStringPanel(16, 21, 566, 111);
constexpr CRect kAddressPanel(16, 127, 566, 217);
constexpr int kLabels[] = {kProductLabel, kAddressLabel, kProductHint, kAddressHint};

}  // namespace

// The stock hollow brush paints nothing, so the panels drawn in OnPaint show through behind the
// labels.
AdvancedSetting::AdvancedSetting() : Page(res::kAdvancedPageId) { labelBrush_.CreateStockObject(NULL_BRUSH); }

void AdvancedSetting::DoDataExchange(CDataExchange* dx) {
  Page::DoDataExchange(dx);
  DDX_Control(dx, kResetButton, resetButton_);
  DDX_Control(dx, kBreathingBox, breathingBox_);
}

BOOL AdvancedSetting::OnInitDialog() {
  // The base call comes first because, as in MFC, it runs DoDataExchange, which attaches the two
  // control members used below.
  Page::OnInitDialog();
  breathingBox_.UseSkinPictures();
  resetButton_.MoveWindow(&kResetButtonRect);
  resetButton_.SetDisabledImage(217, "PNG");
  resetButton_.SetNormalImage(218, "PNG");
  resetButton_.SetPressedImage(220, "PNG");
  resetButton_.SetHoverImage(219, "PNG");
  // These limits stop typing at the field sizes. Text set by the program is not held to them, but
  // BuildRxImage cuts to the same lengths.
  if (CWnd* e = GetDlgItem(kAddressEdit)) e->SendMessage(EM_LIMITTEXT, device::kMaxAddressChars);
  if (CWnd* e = GetDlgItem(kProductEdit)) e->SendMessage(EM_LIMITTEXT, device::kMaxProductChars);
  return TRUE;
}

void AdvancedSetting::OnPaint() {
  CPaintDC dc(this);
  for (const CRect& panel : {kStringPanel, kAddressPanel}) {
    controls::DrawFramedPanel(dc, "", kYellow, 0, panel, 0, 10, controls::CaptionPlacement::TopLeft);
  }
}

CBrush* AdvancedSetting::OnCtlColor(CDC* dc, CWnd* control, UINT ctlType) {
  const int id = control ? control->GetDlgCtrlID() : 0;
  if (ctlType == CTLCOLOR_STATIC && std::find(std::begin(kLabels), std::end(kLabels), id) != std::end(kLabels)) {
    dc->SetTextColor(kYellow);
    dc->SetBkMode(TRANSPARENT);
    // The caller uses the brush after this returns, so it has to be a member and not a local.
    return &labelBrush_;
  }
  return Page::OnCtlColor(dc, control, ctlType);
}

BOOL AdvancedSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kBreathingBox: OnBreathingClicked(); return TRUE;
      case kResetButton: OnFactoryReset(); return TRUE;
      default: break;
    }
  }
  return Page::OnCommand(wParam, lParam);
}

void AdvancedSetting::BreathingFromTxImage(const device::Image& tx) {
  const auto on = device::ReadBreathing(tx);
  // A combination that ReadBreathing does not recognise leaves the box as it is, and an unchanged
  // value skips the repaint. Setting the state directly does not pass through OnBreathingClicked,
  // so a fill does not mark the host for reconfiguring.
  if (!on || *on == BreathingChecked()) return;
  breathingBox_.state = *on ? controls::PNGCheckRadio::kChecked : controls::PNGCheckRadio::kUnchecked;
  breathingBox_.Invalidate(FALSE);
}

void AdvancedSetting::BreathingToTxImage(device::Image& tx) const { device::WriteBreathing(tx, BreathingChecked()); }

void AdvancedSetting::StringsFromRxImage(const device::Image& rx, MissingString missing) {
  auto fill = [&](int id, const std::optional<std::string>& text) {
    CWnd* edit = GetDlgItem(id);
    if (!edit) return;
    // A text that is present but empty still replaces the box's contents; the missing mode matters
    // only when the header word is 0.
    if (text) {
      edit->SetWindowText(*text);
    } else if (missing == MissingString::kEmptyBox) {
      edit->SetWindowText("");
    }
  };
  fill(kProductEdit, device::ReadProductString(rx));
  fill(kAddressEdit, device::ReadWebAddress(rx));
}

void AdvancedSetting::StringsToRxImage(device::Image& rx) const {
  CWnd* product = GetDlgItem(kProductEdit);
  CWnd* address = GetDlgItem(kAddressEdit);
  // The whole RX image is rebuilt, so anything else it held is lost. A control that does not exist
  // counts as an empty text, which leaves that header 0.
  device::BuildRxImage(rx, product ? product->GetWindowText() : std::string(),
                       address ? address->GetWindowText() : std::string());
}

void AdvancedSetting::OnBreathingClicked() {
  if (!host_) return;
  // The box's state is taken as the new setting, so it must already have toggled when the click
  // notification arrives.
  device::WriteBreathing(host_->TxImage(), BreathingChecked());
  host_->SetReconfigure();
}

void AdvancedSetting::OnFactoryReset() {
  CWarnDialog warning(GetParent());
  warning.DoModal();
  // The decision comes from Confirmed(), not from the result of DoModal(). The page changes no
  // image itself; the host carries out the reset.
  if (warning.Confirmed() && host_) host_->RequestFactoryReset();
}

void AdvancedSetting::EnableMouseControls(bool enable) { breathingBox_.EnableWindow(enable); }

void AdvancedSetting::ShowReceiverControls(bool show) {
  // The two field captions, kProductLabel and kAddressLabel, are not in this list and stay
  // visible.
  for (int id : {kProductEdit, kProductHint, kAddressEdit, kAddressHint}) {
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

void AdvancedSetting::EnableResetButton(bool enable) { resetButton_.EnableWindow(enable); }

}  // namespace pages
