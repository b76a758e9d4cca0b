/*
 * Creates the four pages over one rectangle and carries parameter images between MainState and
 * their controls. Hold and HoldReset copy an image into the state and then run a fill step; the
 * collect steps go the other way, from the controls into the image they are given. The key page's
 * profile name steers the sensitivity page too, so SetProfile has to come before FillProfile.
 */
#include "quillon/app/MainPages.h"

#include "quillon/res/Dialogs.h"

namespace app {

namespace {

using namespace res::mainwnd;

// All four pages share this rectangle.
constexpr CRect kPageRect(200, 265, 800, 605);
constexpr int kPageButtons[] = {kKeyPageButton, kSystemPageButton, kAdvancedPageButton, kSensitivityPageButton};

}  // namespace

void MainPages::Create(CWnd& window, pages::PageHost& host, pages::FolderMemory& folders,
                       pointer::PointerSettings* pointer) {
  window_ = &window;
  // Paired by index with `templates`: the two lists need the same order, or a page is created from
  // another page's template.
  pages::Page* all[] = {&key_, &advanced_, &system_, &sensitivity_};
  const int templates[] = {res::kKeyPageId, res::kAdvancedPageId, res::kSystemPageId, res::kSensitivityPageId};
  key_.SetHost(&host);
  key_.SetFolderMemory(&folders);
  advanced_.SetHost(&host);
  system_.SetHost(&host);
  system_.SetPointerSettings(pointer);
  sensitivity_.SetHost(&host);
  for (int i = 0; i < 4; ++i) {
    all[i]->Create(static_cast<UINT>(templates[i]), &window);
    // A page draws its panels and pictures straight onto the skin: a part of it repaints with
    // the skin under it, painted first by the main window.
    all[i]->ModifyStyleEx(0, WS_EX_TRANSPARENT);
    // The page buttons reach 5 pixels into the page rectangle (their lit line): a page leaves
    // them alone, whichever of the two repaints first.
    all[i]->ModifyStyle(0, WS_CLIPSIBLINGS);
    all[i]->MoveWindow(&kPageRect);
    if (all[i] == &key_) key_.SetProfileName(pages::kProfileOneName);
  }
  key_.ShowWindow(SW_SHOW);
  key_.EnableFileButtons(false);
  // The key page's fill takes no image argument; it relies on this address, so `state_` has to
  // outlive the pages.
  key_.SetTxImage(state_.tx.data());
}

// With kSystemPageButton, `system_` is the one page shown and its button the one disabled. An id
// outside the four hides every page and enables all four buttons.
void MainPages::Show(int pageButton) {
  key_.ShowWindow(pageButton == kKeyPageButton ? SW_SHOW : SW_HIDE);
  system_.ShowWindow(pageButton == kSystemPageButton ? SW_SHOW : SW_HIDE);
  advanced_.ShowWindow(pageButton == kAdvancedPageButton ? SW_SHOW : SW_HIDE);
  sensitivity_.ShowWindow(pageButton == kSensitivityPageButton ? SW_SHOW : SW_HIDE);
  for (int id : kPageButtons) window_->GetDlgItem(id)->EnableWindow(id != pageButton);
  window_->Invalidate(FALSE);
}

// Any value but 1 gives profile two's name. The controls keep their values until a fill follows.
void MainPages::SetProfile(int profile) {
  key_.SetProfileName(profile == 1 ? pages::kProfileOneName : pages::kProfileTwoName);
}

void MainPages::FillProfile() {
  key_.ButtonsFromTxImage();
  sensitivity_.DpiFromTxImage(state_.tx, key_.ProfileName());
}

void MainPages::Hold(device::DeviceKind kind, const device::Image& image) {
  device::Image& held = state_.ImageOf(kind);
  held = image;
  if (kind == device::DeviceKind::Mouse) {
    FillFromTx(held);
  } else {
    FillFromRx(held);
  }
}

// The receiver differs from Hold: a string missing from its new image leaves an empty box.
void MainPages::HoldReset(device::DeviceKind kind, const device::Image& image) {
  if (kind == device::DeviceKind::Mouse) {
    Hold(kind, image);
    return;
  }
  state_.rx = image;
  FillFromResetRx(state_.rx);
}

void MainPages::ShowPresence(device::DeviceKind kind, bool present) {
  if (kind == device::DeviceKind::Mouse) {
    key_.EnableAssignButtons(present);
    sensitivity_.EnableMouseControls(present);
    advanced_.EnableMouseControls(present);
  } else {
    advanced_.ShowReceiverControls(present);
  }
}

void MainPages::EnableDeviceButtons(bool enable) {
  key_.EnableFileButtons(enable);
  advanced_.EnableResetButton(enable);
}

// The sensitivity values go to the profile named on the key page; the button assignments are not
// collected here.
void MainPages::CollectTx(device::Image& tx) {
  sensitivity_.SensitivityToTxImage(tx, key_.ProfileName());
  advanced_.BreathingToTxImage(tx);
}

// `tx` should be the held image, as Hold passes it: the key page fills from `state_.tx` whatever
// the argument is.
void MainPages::FillFromTx(const device::Image& tx) {
  key_.ButtonsFromTxImage();
  sensitivity_.DpiFromTxImage(tx, key_.ProfileName());
  sensitivity_.RateFromTxImage(tx);
  advanced_.BreathingFromTxImage(tx);
}

void MainPages::CollectRx(device::Image& rx) { advanced_.StringsToRxImage(rx); }

void MainPages::FillFromRx(const device::Image& rx) { advanced_.StringsFromRxImage(rx); }

void MainPages::FillFromResetRx(const device::Image& rx) {
  advanced_.StringsFromRxImage(rx, pages::AdvancedSetting::MissingString::kEmptyBox);
}

}  // namespace app
