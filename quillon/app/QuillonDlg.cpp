#include "quillon/app/QuillonDlg.h"

#include "platform/gdi/Blend.h"
#include "platform/gdi/Resources.h"
#include "platform/sys/MessageCatalog.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PaintDC.h"
#include "quillon/app/AboutDlg.h"
#include "quillon/res/Dialogs.h"

namespace app {

namespace {

using namespace res::mainwnd;

// All four pages share this rectangle.
constexpr CRect kPageRect(200, 265, 800, 605);
constexpr CRect kProgressRect(200, 630, 800, 655);
// A problem the user has to act on (a device they may not open) is said in the skin's bar under
// the pages, which is empty while no transfer shows its progress there: inside its frame, two
// lines of the dialog font.
constexpr CRect kStatusRect(204, 629, 798, 657);
constexpr COLORREF kStatusColour = RGB(255, 255, 0);
constexpr CSize kSkinSize{1000, 750};

struct PicturePlace {
  int id;
  CRect rect;
  unsigned png;
};
// The twelve status pictures, by control id (1084..1095).
constexpr PicturePlace kStatusPictures[] = {
    {kUsbGrey, CRect(690, 180, 722, 212), 197},       {kWirelessGrey, CRect(730, 180, 762, 212), 196},
    {kBatteryEmpty, CRect(770, 185, 824, 209), 195},  {kUsbGreen, CRect(690, 180, 722, 212), 199},
    {kWirelessGreen, CRect(730, 180, 762, 212), 198}, {kBatteryUnknown, CRect(770, 185, 824, 209), 200},
    {kBatteryRed, CRect(770, 185, 824, 209), 192},    {kBatteryYellow, CRect(770, 185, 824, 209), 193},
    {kBatteryGreen1, CRect(770, 185, 824, 209), 188}, {kBatteryGreen2, CRect(770, 185, 824, 209), 189},
    {kBatteryGreen3, CRect(770, 185, 824, 209), 190}, {kBatteryGreen4, CRect(770, 185, 824, 209), 191},
};

struct ButtonPlace {
  int id;
  CRect rect;
  unsigned normal, hover, pressed, disabled;
};
constexpr ButtonPlace kButtons[] = {
    {kKeyPageButton, CRect(250, 230, 370, 270), 176, 175, 177, 177},
    {kSystemPageButton, CRect(370, 230, 490, 270), 176, 175, 177, 177},
    {kAdvancedPageButton, CRect(490, 230, 610, 270), 176, 175, 177, 177},
    {kSensitivityPageButton, CRect(610, 230, 730, 270), 176, 175, 177, 177},
    {kProfile1Button, CRect(405, 600, 498, 625), 176, 175, 177, 177},
    {kProfile2Button, CRect(505, 600, 598, 625), 176, 175, 177, 177},
    {kOkButton, CRect(340, 660, 400, 705), 165, 165, 165, 165},
    {kCancelButton, CRect(473, 660, 533, 705), 164, 164, 164, 164},
    {kApplyButton, CRect(606, 660, 666, 705), 163, 163, 163, 163},
};

constexpr int kPageButtons[] = {kKeyPageButton, kSystemPageButton, kAdvancedPageButton, kSensitivityPageButton};

}  // namespace

CQuillonDlg::CQuillonDlg(const WatchSetup& setup, CWnd* parent)
    : CDialogEx(res::kMainDialogId, parent),
      setup_(setup),
      link_(setup.hid, setup.deviceClock),
      devices_(link_),
      watchPoster_(*this),
      watch_(devices_, watchPoster_, setup.deviceClock),
      imageFolders_(setup.store),
      channel_([this] {
        HWND h = m_hWnd;
        return h && ::PostMessage(h, kMsgRunSteps, 0, 0);
      }),
      worker_(
          requests_, [this](const RequestSlot::Taken& taken) { RunRequest(taken); },
          [this] {
            if (HWND h = m_hWnd) ::PostMessage(h, kMsgWorkerDone, 0, 0);
          }) {
  if (auto bytes = gdi::ResourceTable::Program().Find("ICON", res::kIconId)) {
    if (icon_.Load(*bytes) && icon_.HasAlpha()) gdi::PremultiplyAlpha(*icon_.Surface());
  }
}

CQuillonDlg::~CQuillonDlg() { worker_.Stop(); }

void CQuillonDlg::DoDataExchange(CDataExchange* dx) {
  CDialogEx::DoDataExchange(dx);
  for (size_t i = 0; i < statusPictures_.size(); ++i)
    DDX_Control(dx, kUsbGrey + static_cast<int>(i), statusPictures_[i]);
  DDX_Control(dx, kApplyButton, applyButton_);
  DDX_Control(dx, kCancelButton, cancelButton_);
  DDX_Control(dx, kOkButton, okButton_);
  DDX_Control(dx, kKeyPageButton, keyPageButton_);
  DDX_Control(dx, kSystemPageButton, systemPageButton_);
  DDX_Control(dx, kAdvancedPageButton, advancedPageButton_);
  DDX_Control(dx, kSensitivityPageButton, sensitivityPageButton_);
  DDX_Control(dx, kProfile1Button, profile1Button_);
  DDX_Control(dx, kProfile2Button, profile2Button_);
  DDX_Control(dx, kProgress, progress_);
}

BOOL CQuillonDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();

  if (auto about = Desktop()->Resources().String(res::kAboutMenuStringId); about && !about->empty()) {
    if (CMenu* menu = GetSystemMenu(FALSE)) {
      menu->AppendMenu(MF_SEPARATOR);
      menu->AppendMenu(MF_STRING, kAboutCommand, *about);
    }
  }
  SetIcon(&icon_, TRUE);
  SetIcon(&icon_, FALSE);

  LayOut();

  SetWindowText(kTaskbarTitle);
  ApplySkinRegion();
  // After the mask has gone: the two full-size bitmaps are never held at once.
  if (auto skin = gdi::PackedBitmap::LoadBitmap(res::kBackgroundBitmapId)) background_ = std::move(*skin);
  skinTexts_.Load(res::kBackgroundBitmapId);
  if (placeAt) SetWindowPos(nullptr, placeAt->x, placeAt->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  keyPage_.SetTxImage(txImage_.data());
  requests_.Store(Request::Rescan);
  worker_.Start();
  if (onInitialized) onInitialized(*this);
  return TRUE;
}

void CQuillonDlg::LayOut() {
  // The link and battery pictures: all but the grey ones hidden.
  for (const PicturePlace& p : kStatusPictures) {
    controls::PNGStatic& picture = statusPictures_[static_cast<size_t>(p.id - kUsbGrey)];
    picture.MoveWindow(&p.rect);
    picture.Load(p.png);
    picture.ShowWindow(p.id == kUsbGrey || p.id == kWirelessGrey || p.id == kBatteryEmpty ? SW_SHOW : SW_HIDE);
  }

  // The pages, in one rectangle; the key page is shown.
  pages::Page* all[] = {&keyPage_, &advancedPage_, &systemPage_, &sensitivityPage_};
  const int templates[] = {res::kKeyPageId, res::kAdvancedPageId, res::kSystemPageId, res::kSensitivityPageId};
  keyPage_.SetHost(this);
  keyPage_.SetFolderMemory(&imageFolders_);
  advancedPage_.SetHost(this);
  systemPage_.SetHost(this);
  systemPage_.SetPointerSettings(setup_.pointer);
  sensitivityPage_.SetHost(this);
  for (int i = 0; i < 4; ++i) {
    all[i]->Create(static_cast<UINT>(templates[i]), this);
    // A page draws its panels and pictures straight onto the skin: a part of it repaints with
    // the skin under it, painted first by this window.
    all[i]->ModifyStyleEx(0, WS_EX_TRANSPARENT);
    // The page buttons reach 5 pixels into the page rectangle (their lit line): a page leaves
    // them alone, whichever of the two repaints first.
    all[i]->ModifyStyle(0, WS_CLIPSIBLINGS);
    all[i]->MoveWindow(&kPageRect);
    if (all[i] == &keyPage_) keyPage_.SetProfileName(pages::kProfileOneName);
  }
  keyPage_.ShowWindow(SW_SHOW);

  for (const ButtonPlace& b : kButtons) {
    auto* button = static_cast<controls::CPNGButton*>(GetDlgItem(b.id));
    button->SetNormalImage(b.normal, "PNG");
    button->SetHoverImage(b.hover, "PNG");
    button->SetPressedImage(b.pressed, "PNG");
    button->SetDisabledImage(b.disabled, "PNG");
    button->MoveWindow(&b.rect);
    // ...and stay above the pages.
    button->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Cancel closes without writing, which is always safe: it stays usable.
    button->EnableWindow(b.id == kCancelButton);
  }
  keyPage_.EnableFileButtons(false);
  progress_.SetRange(0, 100);
  progress_.SetPos(0);
  progress_.MoveWindow(&kProgressRect);
  progress_.ShowWindow(SW_HIDE);
  statusBrush_.CreateStockObject(NULL_BRUSH);
  statusLine_.Create("", DWORD(WS_CHILD) | SS_LEFT, kStatusRect, this, kStatusLine);
  statusLine_.ModifyStyleEx(0, WS_EX_TRANSPARENT);
  statusLine_.SetFont(GetFont(), FALSE);

  busy_ = false;
  ShowPresence(device::DeviceKind::Mouse, false);
  ShowPresence(device::DeviceKind::Receiver, false);
  systemPage_.EnableControls(false);
  Invalidate(FALSE);
}

void CQuillonDlg::ApplySkinRegion() {
  CBitmap mask;
  if (!LoadSkinMask(mask, kMaskFile, res::kMaskBitmapId)) return;
  std::optional<CRgn> shape = region_.BitmapToRegion(mask);
  SetWindowPos(nullptr, 0, 0, region_.width, region_.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (shape) SetWindowRgn(&*shape, TRUE);
}

void CQuillonDlg::OnPaint() {
  CPaintDC dc(this);
  if (GetStyle() & WS_MINIMIZE) {
    CRect client;
    GetClientRect(&client);
    if (!icon_.IsNull()) {
      icon_.Draw(&dc, (client.Width() - icon_.GetWidth() + 1) / 2, (client.Height() - icon_.GetHeight() + 1) / 2);
    }
    return;
  }
  const CSize skin = region_.width > 0 ? CSize(region_.width, region_.height) : kSkinSize;
  background_.Draw(dc, 0, 0, CRect(CPoint(0, 0), skin));
  skinTexts_.Draw(dc, CPoint(0, 0));
}

LRESULT CQuillonDlg::OnNcHitTest(CPoint screen) {
  const LRESULT hit = CDialogEx::OnNcHitTest(screen);
  // The skin is the frame: the window is dragged by any point no control covers.
  return hit == HTCLIENT ? LRESULT{HTCAPTION} : hit;
}

void CQuillonDlg::OnSysCommand(UINT id, LPARAM lParam) {
  if ((id & 0xFFF0) == kAboutCommand) {
    CAboutDlg about(this);
    about.DoModal();
    return;
  }
  CDialogEx::OnSysCommand(id, lParam);
}

LRESULT CQuillonDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DEVICECHANGE: OnDeviceChange(); break;  // then the default processing
    case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(&icon_);
    case kMsgWorkerDone: return 0;
    case kMsgCloseAfterOk: Close(IDOK); return 0;
    case kMsgRunSteps: channel_.RunPending(); return 0;
    case WM_CLOSE: Close(IDCANCEL); return 0;
    default: break;
  }
  return CDialogEx::WindowProc(msg, wParam, lParam);
}

BOOL CQuillonDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED || !lParam) return CDialogEx::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case kKeyPageButton:
    case kAdvancedPageButton:
    case kSensitivityPageButton: ShowPage(LOWORD(wParam)); return TRUE;
    case kSystemPageButton:
      ShowPage(kSystemPageButton);
      systemPage_.SystemFromWindows();
      return TRUE;
    case kProfile1Button: SelectProfile(1); return TRUE;
    case kProfile2Button: SelectProfile(2); return TRUE;
    case kApplyButton: OnApply(); return TRUE;
    case kOkButton: OnOkButton(); return TRUE;
    case kCancelButton: Close(IDCANCEL); return TRUE;
    default: return CDialogEx::OnCommand(wParam, lParam);
  }
}

void CQuillonDlg::ShowPage(int pageButton) {
  keyPage_.ShowWindow(pageButton == kKeyPageButton ? SW_SHOW : SW_HIDE);
  systemPage_.ShowWindow(pageButton == kSystemPageButton ? SW_SHOW : SW_HIDE);
  advancedPage_.ShowWindow(pageButton == kAdvancedPageButton ? SW_SHOW : SW_HIDE);
  sensitivityPage_.ShowWindow(pageButton == kSensitivityPageButton ? SW_SHOW : SW_HIDE);
  for (int id : kPageButtons) GetDlgItem(id)->EnableWindow(id != pageButton);
  Invalidate(FALSE);
}

void CQuillonDlg::SelectProfile(int profile) {
  if (!txPresent_) return;
  keyPage_.SetProfileName(profile == 1 ? pages::kProfileOneName : pages::kProfileTwoName);
  // The profile fill: buttons and DPI only.
  keyPage_.ButtonsFromTxImage();
  sensitivityPage_.DpiFromTxImage(txImage_, keyPage_.ProfileName());
  SetProfileButtons(profile);
}

void CQuillonDlg::SetProfileButtons(int profile) {
  profile1Button_.EnableWindow(profile != 1);
  profile2Button_.EnableWindow(profile == 1);
}

void CQuillonDlg::OnApply() { requests_.Store(Request::Apply); }

void CQuillonDlg::OnOkButton() {
  // The write runs on the worker; the window takes no input until it closes.
  EnableWindow(FALSE);
  requests_.Store(Request::Ok);
}

void CQuillonDlg::Close(int result) {
  watch_.Stop();
  StopTimers();
  worker_.Stop();
  channel_.RunPending();  // the worker's last steps, before the window goes
  EndDialog(result);
}

void CQuillonDlg::OnDestroy() {
  watch_.Stop();
  worker_.Stop();
  channel_.Close();
  CDialogEx::OnDestroy();
}

void CQuillonDlg::RequestFactoryReset() { requests_.Store(Request::FactoryReset); }

// --- The collect and fill steps of the four pages (window thread) ---

void CQuillonDlg::CollectTx(device::Image& tx) {
  sensitivityPage_.SensitivityToTxImage(tx, keyPage_.ProfileName());
  advancedPage_.BreathingToTxImage(tx);
}

void CQuillonDlg::FillFromTx(const device::Image& tx) {
  keyPage_.ButtonsFromTxImage();
  sensitivityPage_.DpiFromTxImage(tx, keyPage_.ProfileName());
  sensitivityPage_.RateFromTxImage(tx);
  advancedPage_.BreathingFromTxImage(tx);
}

void CQuillonDlg::CollectRx(device::Image& rx) { advancedPage_.StringsToRxImage(rx); }

void CQuillonDlg::FillFromRx(const device::Image& rx) { advancedPage_.StringsFromRxImage(rx); }

void CQuillonDlg::FillFromResetRx(const device::Image& rx) {
  advancedPage_.StringsFromRxImage(rx, pages::AdvancedSetting::MissingString::kEmptyBox);
}

// --- Progress, outcome, system settings ---

void CQuillonDlg::ShowProgress(bool visible) {
  channel_.Post([this, visible] {
    progress_.ShowWindow(visible ? SW_SHOW : SW_HIDE);
    statusLine_.ShowWindow(!visible && !statusLine_.GetWindowText().empty() ? SW_SHOW : SW_HIDE);
    if (!visible) {
      // The skin under the bar comes back.
      CRect r = kProgressRect;
      InvalidateRect(&r, FALSE);
    }
    UpdateWindow();
  });
}

void CQuillonDlg::ShowStatusText(const std::string& text) {
  // The skin under an earlier text comes back before the new one is drawn over it.
  CRect r = kStatusRect;
  InvalidateRect(&r, FALSE);
  statusLine_.SetWindowText(text);
  statusLine_.ShowWindow(!text.empty() && !progress_.IsWindowVisible() ? SW_SHOW : SW_HIDE);
  UpdateWindow();
}

CBrush* CQuillonDlg::OnCtlColor(CDC* dc, CWnd* control, UINT ctlType) {
  if (ctlType == CTLCOLOR_STATIC && control == &statusLine_) {
    dc->SetTextColor(kStatusColour);
    dc->SetBkMode(TRANSPARENT);
    return &statusBrush_;
  }
  return CDialogEx::OnCtlColor(dc, control, ctlType);
}

void CQuillonDlg::SetProgress(int percent) {
  channel_.Post([this, percent] {
    progress_.SetPos(percent);
    UpdateWindow();
  });
}

void CQuillonDlg::ShowWriteOutcome(bool success) {
  OnWindowThread([&] {
    if (success) {
      // Either answer only closes it.
      (void)MessageBox(sys::Translate(device::kWriteSucceededText), sys::Translate(device::kOutcomeCaption),
                       MB_OKCANCEL);
    } else {
      // Its one button.
      (void)MessageBox(sys::Translate(device::kWriteFailedText), sys::Translate(device::kOutcomeCaption),
                       MB_OK | MB_ICONWARNING);
    }
  });
}

void CQuillonDlg::ShowDeviceBusy() {
  // Its one button: the answer says nothing.
  OnWindowThread([&] {
    (void)MessageBox(sys::Translate(device::kDeviceBusyText), sys::Translate(device::kBusyCaption),
                     MB_OK | MB_ICONWARNING);
  });
}

void CQuillonDlg::SystemToWindows() {
  channel_.Post([this] { systemPage_.SystemToWindows(); });
}

void CQuillonDlg::SystemDefaults() {
  channel_.Post([this] { systemPage_.SystemDefaults(); });
}

}  // namespace app
