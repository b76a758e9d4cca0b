#include "quillon/pages/AdvancedSetting.h"

#include "platform/ui/Controls.h"
#include "quillon/pages/WarnDialog.h"
#include "quillon/res/Dialogs.h"

namespace pages {

using namespace res::advanced;

AdvancedSetting::AdvancedSetting() : Page(res::kAdvancedPageId) {}

// The reset button's pictures are wide enough for its caption in the button font.
constexpr CRect kResetButtonRect(120, 230, 260, 260);  // centred where an 80-pixel button stood

void AdvancedSetting::DoDataExchange(CDataExchange* dx) {
  Page::DoDataExchange(dx);
  DDX_Control(dx, kResetButton, resetButton_);
}

BOOL AdvancedSetting::OnInitDialog() {
  Page::OnInitDialog();
  resetButton_.MoveWindow(&kResetButtonRect);
  resetButton_.SetDisabledImage(217, "PNG");
  resetButton_.SetNormalImage(218, "PNG");
  resetButton_.SetPressedImage(220, "PNG");
  resetButton_.SetHoverImage(219, "PNG");
  if (CWnd* e = GetDlgItem(kAddressEdit)) e->SendMessage(EM_LIMITTEXT, device::kMaxAddressChars);
  if (CWnd* e = GetDlgItem(kProductEdit)) e->SendMessage(EM_LIMITTEXT, device::kMaxProductChars);
  return TRUE;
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

bool AdvancedSetting::BreathingChecked() const {
  CWnd* box = GetDlgItem(kBreathingBox);
  return box && box->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

void AdvancedSetting::BreathingFromTxImage(const device::Image& tx) {
  const auto on = device::ReadBreathing(tx);
  if (!on) return;
  if (CWnd* box = GetDlgItem(kBreathingBox)) box->SendMessage(BM_SETCHECK, *on ? BST_CHECKED : BST_UNCHECKED);
}

void AdvancedSetting::BreathingToTxImage(device::Image& tx) const { device::WriteBreathing(tx, BreathingChecked()); }

void AdvancedSetting::StringsFromRxImage(const device::Image& rx) {
  if (auto text = device::ReadProductString(rx)) {
    if (CWnd* e = GetDlgItem(kProductEdit)) e->SetWindowText(*text);
  }
  if (auto text = device::ReadWebAddress(rx)) {
    if (CWnd* e = GetDlgItem(kAddressEdit)) e->SetWindowText(*text);
  }
}

void AdvancedSetting::StringsToRxImage(device::Image& rx) const {
  CWnd* product = GetDlgItem(kProductEdit);
  CWnd* address = GetDlgItem(kAddressEdit);
  device::BuildRxImage(rx, product ? product->GetWindowText() : std::string(),
                       address ? address->GetWindowText() : std::string());
}

void AdvancedSetting::OnBreathingClicked() {
  if (!host_) return;
  device::WriteBreathing(host_->TxImage(), BreathingChecked());
  host_->SetReconfigure();
}

void AdvancedSetting::OnFactoryReset() {
  CWarnDialog warning(GetParent());
  warning.DoModal();
  if (warning.Confirmed() && host_) host_->RequestFactoryReset();
}

void AdvancedSetting::EnableMouseControls(bool enable) {
  if (CWnd* box = GetDlgItem(kBreathingBox)) box->EnableWindow(enable);
}

void AdvancedSetting::ShowReceiverControls(bool show) {
  for (int id : {kProductEdit, kProductHint, kAddressEdit, kAddressHint}) {
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

void AdvancedSetting::EnableResetButton(bool enable) {
  if (CWnd* button = GetDlgItem(kResetButton)) button->EnableWindow(enable);
}

}  // namespace pages
