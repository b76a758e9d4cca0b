/*
 * Lays out the button assignment page and turns each choice of a function into two 16-bit words of
 * the TX image. A click on an assignment button records the target word and the clicked button,
 * then opens the menu; the menu command that follows writes its code through that record, so the
 * click has to come first. ButtonsFromTxImage goes the other way and makes captions from the word
 * pairs. The image, the host and the folder memory belong to others: the page holds plain pointers
 * to them and tests each for null before use.
 */
#include "quillon/pages/KeySetting.h"

#include <filesystem>

#include "platform/ui/FileDialog.h"
#include "platform/ui/PaintDC.h"
#include "quillon/controls/PngImage.h"
#include "quillon/device/ImageFile.h"
#include "quillon/pages/AssembleKey.h"
#include "quillon/res/Dialogs.h"
#include "quillon/res/Menu144.h"
#include "quillon/settings/ButtonFunctions.h"

namespace pages {

// The words go up in twos because a function's code fills a pair: the left button has words 12 and
// 13, the back button 22 and 23. With kProfileTwoOffset added, the left button's pair in profile 2
// is 35 and 36. The rows do not follow the order of the entries: the CPI button is fourth here but
// stands lowest, at 220.
const std::array<AssignButtonPlace, 6> kAssignButtons{{
    {res::keypage::kLeftButton, 12, 70, {60, 90}},
    {res::keypage::kRightButton, 14, 100, {145, 90}},
    {res::keypage::kMiddleButton, 16, 130, {104, 90}},
    {res::keypage::kCpiButton, 18, 220, {104, 130}},
    {res::keypage::kForwardButton, 20, 160, {15, 140}},
    {res::keypage::kBackButton, 22, 190, {25, 190}},
}};

namespace {

using namespace res::keypage;

constexpr int kButtonX = 290;
constexpr CSize kButtonSize{130, 25};
constexpr CSize kFileButtonSize{103, 25};

struct FileButtonPlace {
  int id;
  CPoint at;
  bool visible;
};
// All four buttons get pictures and a place in OnInitDialog. The two with visible false are then
// hidden, and OnCommand swallows their clicks.
constexpr FileButtonPlace kFileButtons[] = {
    {kSaveButton, {450, 240}, true},
    {kModifyButton, {450, 180}, false},
    {kOpenButton, {450, 210}, true},
    {kNewButton, {450, 150}, false},
};

// Pictures in the order of pictures_, with where and how large each is drawn.
struct PicturePlace {
  unsigned id;
  CRect rect;
};
constexpr unsigned kMarkerFirstId = 207;
// Slots 0 and 1 are fixed, slots 2 to 7 are filled from kAssignButtons. That works only while the
// rows there are 70, 100, ... 220, each used once: another row would leave a slot empty or index
// past the array.
std::array<PicturePlace, 8> PicturePlaces() {
  std::array<PicturePlace, 8> places{{
      {136, CRect(0, 10, 220, 340)},
      {137, CRect(250, 70, 280, 250)},
  }};
  // Marker n stands on mouse button n: the buttons in row order.
  for (const AssignButtonPlace& b : kAssignButtons) {
    // The CPI button at row 220 gives n = 5, so it takes slot 7 and picture 212; the middle button
    // at row 130 gives n = 2, slot 4 and picture 209.
    const int n = (b.row - 70) / 30;  // row 70 is "1", 100 is "2", ...
    places[static_cast<size_t>(2 + n)] = {kMarkerFirstId + static_cast<unsigned>(n), CRect(b.marker, CSize(20, 20))};
  }
  return places;
}

// Two ranges with a gap: 32865 is not accepted here.
bool IsMenuFunction(int id) { return (id >= 32825 && id <= 32864) || (id >= 32866 && id <= 32871); }

}  // namespace

KeySetting::KeySetting() : Page(res::kKeyPageId) {}
KeySetting::~KeySetting() = default;

void KeySetting::DoDataExchange(CDataExchange* dx) {
  Page::DoDataExchange(dx);
  // AssignButton() finds a control again by subtracting 1001 from its id, so the ids must be
  // consecutive and buttons_ must be filled in their order.
  for (int i = 0; i < 12; ++i) DDX_Control(dx, kFirstAssignButton + i, buttons_[static_cast<size_t>(i)]);
  for (int i = 0; i < 4; ++i) DDX_Control(dx, kSaveButton + i, fileButtons_[static_cast<size_t>(i)]);
}

BOOL KeySetting::OnInitDialog() {
  Page::OnInitDialog();
  UpdateData(FALSE);

  int row = 250;  // the six hidden buttons keep out of the way below the rows
  for (int id = kFirstAssignButton; id <= kLastAssignButton; ++id) {
    controls::CAlphaButton& button = AssignButton(id);
    int y = row;
    for (const AssignButtonPlace& b : kAssignButtons) {
      if (b.controlId == id) y = b.row;
    }
    button.MoveWindow(kButtonX, y, kButtonSize.cx, kButtonSize.cy);
    // OnCommand treats the same first six ids as clickable, so the two limits have to change
    // together.
    button.ShowWindow(id <= kFirstAssignButton + 5 ? SW_SHOW : SW_HIDE);
  }

  for (const FileButtonPlace& place : kFileButtons) {
    // Indexed by control id, as in DoDataExchange, because the table is not in id order.
    controls::CPNGButton& button = fileButtons_[static_cast<size_t>(place.id - kSaveButton)];
    button.SetNormalImage(172, "PNG");
    button.SetHoverImage(170, "PNG");
    button.SetPressedImage(173, "PNG");
    button.SetDisabledImage(171, "PNG");
    button.MoveWindow(place.at.x, place.at.y, kFileButtonSize.cx, kFileButtonSize.cy);
    if (!place.visible) button.ShowWindow(SW_HIDE);
  }

  const auto places = PicturePlaces();
  for (size_t i = 0; i < places.size(); ++i) controls::LoadSkinImage(pictures_[i], this, places[i].id);

  menu_.LoadMenu(res::kFunctionMenuId);
  // Windows asks the owner window of an owner-drawn menu to measure and paint the items. The page
  // is that owner, hence OnMeasureItem and OnDrawItem pass their messages to menu_.
  menu_.MakeOwnerDrawn(&menu_, true);
  return TRUE;
}

void KeySetting::OnPaint() {
  CPaintDC dc(this);
  const auto places = PicturePlaces();
  // Index order is also stacking order: the markers lie inside the rectangle of the mouse picture,
  // so they must be drawn after it. A picture that is null leaves its place empty.
  for (size_t i = 0; i < places.size(); ++i) {
    if (!pictures_[i].IsNull()) pictures_[i].Draw(&dc, places[i].rect);
  }
}

void KeySetting::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
  menu_.DrawItem(dis);
  Page::OnDrawItem(id, dis);
}

void KeySetting::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
  menu_.MeasureItem(mis);
  Page::OnMeasureItem(id, mis);
}

BOOL KeySetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // In WM_COMMAND, lParam is the control's window handle, and zero for a menu command.
  const bool fromControl = lParam != 0;
  if (fromControl && HIWORD(wParam) == BN_CLICKED) {
    if (id >= kFirstAssignButton && id < kFirstAssignButton + 6) {
      OnAssignButton(id);
      return TRUE;
    }
    if (id == kSaveButton) {
      OnSaveImages();
      return TRUE;
    }
    if (id == kOpenButton) {
      OnOpenImage();
      return TRUE;
    }
    if (id >= kFirstAssignButton && id <= kNewButton) return TRUE;  // hidden: no behaviour
  }
  if (!fromControl) {
    if (id == settings::kCombinationKeyCommand) {
      OnCombinationKey();
      return TRUE;
    }
    if (IsMenuFunction(id)) {
      // An id in range that has no entry in the function table is consumed without any change.
      if (const settings::MenuFunction* f = settings::FindMenuFunction(id)) ApplyFunction(id, f->code);
      return TRUE;
    }
  }
  return Page::OnCommand(wParam, lParam);
}

void KeySetting::OnAssignButton(int controlId) {
  int word = 0;
  for (const AssignButtonPlace& b : kAssignButtons) {
    if (b.controlId == controlId) word = b.profileOneWord;
  }
  // The words are fixed now: a profile change while the menu is open does not move them.
  if (profileName_ == kProfileOneName) {
    targetWord_ = word;
  } else if (profileName_ == kProfileTwoName) {
    // The right button in profile 2 gives 14 + 23 = 37, so its code goes to words 37 and 38.
    targetWord_ = word + kProfileTwoOffset;
  }
  clicked_ = &AssignButton(controlId);

  CRect r;
  clicked_->GetWindowRect(&r);
  // The menu opens at the button's lower left corner. The choice is not returned here: it arrives
  // as a menu command in OnCommand, which uses targetWord_ and clicked_ as set above.
  if (CMenu* popup = menu_.GetSubMenu(0)) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, r.left, r.bottom, this);
}

void KeySetting::ApplyFunction(int commandId, std::uint32_t code) {
  // Word 0 means that no button has been clicked yet, as the lowest target is 12. The image and
  // the caption are guarded separately, so a missing image does not stop the caption from
  // changing.
  if (tx_ && targetWord_ > 0) {
    // The high half goes first: a code of 0x12345678 is stored as 0x1234, then 0x5678.
    // ButtonsFromTxImage and OnCombinationKey rely on the same order.
    tx_[targetWord_] = static_cast<std::uint16_t>(code >> 16);
    tx_[targetWord_ + 1] = static_cast<std::uint16_t>(code & 0xFFFF);
  }
  if (!clicked_) return;
  // A plain caption change: the tool tip keeps its text until the next fill.
  clicked_->SetWindowText(menu_.TextOfCommand(commandId));
  clicked_->Invalidate(FALSE);
}

void KeySetting::OnCombinationKey() {
  AssembleKey dialog(this);
  dialog.DoModal();
  // Without both a code and a text, the image and the button stay as they were.
  if (dialog.ResultCode() != 0 && !dialog.ResultText().empty()) {
    const std::uint32_t code = dialog.ResultCode();
    if (tx_ && targetWord_ > 0) {
      tx_[targetWord_] = static_cast<std::uint16_t>(code >> 16);
      tx_[targetWord_ + 1] = static_cast<std::uint16_t>(code & 0xFFFF);
    }
    if (clicked_) {
      clicked_->SetWindowText(dialog.ResultText());
      clicked_->Invalidate(FALSE);
    }
  }
  dialog.ResetResult();
}

void KeySetting::ButtonsFromTxImage() {
  if (!tx_) return;
  int first = 0;
  if (profileName_ == kProfileOneName) {
    first = 0;
  } else if (profileName_ == kProfileTwoName) {
    first = kProfileTwoOffset;
  } else {
    // Under any other profile name the captions stay as they are.
    return;
  }
  for (const AssignButtonPlace& b : kAssignButtons) {
    const int word = b.profileOneWord + first;
    // Widened to 32 bits before the shift: a plain uint16_t would be promoted to signed int, where
    // a set top bit would be shifted into the sign.
    const std::uint32_t code = std::uint32_t{tx_[word]} << 16 | tx_[word + 1];
    controls::CAlphaButton& button = AssignButton(b.controlId);
    button.SetCaption(sys::Translate(settings::DecodeFunction(code)));
  }
}

void KeySetting::EnableAssignButtons(bool enable) {
  for (const AssignButtonPlace& b : kAssignButtons) AssignButton(b.controlId).EnableWindow(enable);
}

void KeySetting::EnableFileButtons(bool enable) {
  for (controls::CPNGButton& button : fileButtons_) button.EnableWindow(enable);
}

void KeySetting::Warn(const char* text) {
  CWnd* owner = GetParent() ? GetParent() : this;
  owner->MessageBox(sys::Translate(text), sys::Translate(device::kWarningCaption), MB_OK | MB_ICONWARNING);
}

std::optional<std::string> KeySetting::AskForFile(bool open) {
  CFileDialog dialog(open ? TRUE : FALSE, device::kImageFileExtension, open ? nullptr : device::kProposedTxFileName,
                     OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT),
                     open ? device::kImageFileOpenFilter : device::kImageFileSaveFilter, GetParent());
  if (folders_) dialog.m_initialDir = folders_->Folder();
  if (dialog.DoModal() != IDOK) return std::nullopt;
  // Reached only after OK, so a cancelled dialog leaves the remembered folder alone.
  if (folders_) folders_->Remember(dialog.GetPathName());
  return dialog.GetPathName();
}

void KeySetting::OnSaveImages() {
  const std::optional<std::string> chosen = AskForFile(false);
  if (!chosen || !host_) return;
  // The receiver's file beside the chosen one is replaced only when the user says so, as the
  // chosen file was; No keeps it and saves the mouse file alone.
  bool saveRx = host_->RxPresent();
  const std::string rxPath = device::RxImageFilePathBeside(*chosen);
  std::error_code ec;
  // When both paths are the same, the save dialog has already asked about overwriting. With the
  // error_code argument, exists() returns false on failure instead of throwing.
  if (saveRx && rxPath != *chosen && std::filesystem::exists(rxPath, ec)) {
    CWnd* owner = GetParent() ? GetParent() : this;
    saveRx = ui::AskToReplace(owner->m_hWnd, rxPath, sys::Translate(ui::kSaveDialogCaption));
  }
  if (!device::SaveImageFiles(*chosen, host_->TxPresent(), saveRx, host_->TxImage(), host_->RxImage(),
                              host_->Steps())) {
    Warn(kImageFileUnwritableText);
  }
}

void KeySetting::OnOpenImage() {
  const std::optional<std::string> chosen = AskForFile(true);
  if (!chosen || !host_) return;
  const device::LoadOutcome outcome = device::LoadImageFile(*chosen, host_->TxPresent(), host_->RxPresent(),
                                                            host_->TxImage(), host_->RxImage(), host_->Steps());
  // A successful load is silent; every other outcome ends in one warning.
  switch (outcome) {
    case device::LoadOutcome::LoadedTx:
    case device::LoadOutcome::LoadedRx: return;
    case device::LoadOutcome::ReadError: Warn(kImageFileUnreadableText); return;
    case device::LoadOutcome::NotImageText: Warn(device::NotImageFileText(*chosen).c_str()); return;
    default: Warn(device::LoadWarningText(outcome)); return;
  }
}

}  // namespace pages
