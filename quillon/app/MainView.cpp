/*
 * Lays out the controls around the pages and turns device results into what they show. Exchange
 * has to run before LayOut, which puts everything into the state for no device; FinishSetUp later
 * unlocks the controls and starts the timers. The presence flags in MainState gate the profile
 * commands. The status line and the progress bar share one place, so each of their show methods
 * checks the other before making the line visible.
 */
#include "quillon/app/MainView.h"

#include "platform/sys/MessageCatalog.h"
#include "quillon/res/Dialogs.h"

namespace app {

namespace {

using namespace res::mainwnd;

// The status line while no device is there: grey pictures alone would not say why nothing
// works, nor where to look.
constexpr const char* kNoDeviceText = N_("未找到设备：请连接鼠标或接收器。运行 quillonctl doctor 可查看原因。");

constexpr CRect kProgressRect(200, 630, 800, 655);
// A problem the user has to act on (a device they may not open) is said in the skin's bar under
// the pages, which is empty while no transfer shows its progress there: inside its frame, two
// lines of the dialog font.
constexpr CRect kStatusRect(204, 629, 798, 657);
constexpr COLORREF kStatusColour = RGB(255, 255, 0);

// A button's place and the picture number for each of its four states.
struct ButtonPlace {
  int id;
  CRect rect;
  unsigned normal, hover, pressed, disabled;
};
// The page and profile buttons use 177 both pressed and disabled, so the button of the current
// page or profile, which is disabled, looks held down. OK, Cancel and Apply have one picture for
// all states and look the same when disabled.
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

}  // namespace

// Both arguments are kept by reference and have to outlive the view.
MainView::MainView(CWnd& window, const WatchSetup& setup) : window_(window), setup_(setup) {}

void MainView::Exchange(CDataExchange* dx) {
  pictures_.Exchange(dx);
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

void MainView::LayOut(pages::PageHost& host, pages::FolderMemory& folders) {
  pictures_.LayOut();
  pages_.Create(window_, host, folders, setup_.pointer);
  for (const ButtonPlace& b : kButtons) {
    // The cast holds because Exchange has bound each id in the table to a CPNGButton member.
    auto* button = static_cast<controls::CPNGButton*>(window_.GetDlgItem(b.id));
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
  progress_.SetRange(0, 100);
  progress_.SetPos(0);
  progress_.MoveWindow(&kProgressRect);
  progress_.ShowWindow(SW_HIDE);
  statusBrush_.CreateStockObject(NULL_BRUSH);
  // Created without WS_VISIBLE: the line stays hidden until ShowStatusText has something to say.
  statusLine_.Create("", DWORD(WS_CHILD) | SS_LEFT, kStatusRect, &window_, kStatusLine);
  statusLine_.ModifyStyleEx(0, WS_EX_TRANSPARENT);
  statusLine_.SetFont(window_.GetFont(), FALSE);

  state_.busy = false;
  // Needs the pages created above, since their controls are disabled or hidden along with the
  // pictures.
  ShowPresence(device::DeviceKind::Mouse, false);
  ShowPresence(device::DeviceKind::Receiver, false);
  pages_.System().EnableControls(false);
  window_.Invalidate(FALSE);
}

void MainView::ShowPage(int pageButton) { pages_.Show(pageButton); }

// The name is set before the fill, which reads it to pick the DPI levels.
void MainView::SelectProfile(int profile) {
  if (!state_.txPresent) return;
  pages_.SetProfile(profile);
  pages_.FillProfile();
  SetProfileButtons(profile);
}

// Unlike SelectProfile, this neither checks for the mouse nor fills the controls from the image.
void MainView::ShowProfile(int profile) {
  pages_.SetProfile(profile);
  SetProfileButtons(profile);
}

// The chosen profile's button is disabled: 1 leaves only button 2 usable, 2 only button 1. Any
// other value acts like 2, which matches the name MainPages::SetProfile picks.
void MainView::SetProfileButtons(int profile) {
  profile1Button_.EnableWindow(profile != 1);
  profile2Button_.EnableWindow(profile == 1);
}

void MainView::ShowPresence(device::DeviceKind kind, bool present) {
  (kind == device::DeviceKind::Mouse ? state_.txPresent : state_.rxPresent) = present;
  pictures_.ShowLink(kind, present);
  pages_.ShowPresence(kind, present);
  // One device arriving is enough to drop the no-device text. An absent one does not set it, as
  // the other may still be there; ShowNoDevice does that.
  if (present && noDevice_) {
    noDevice_ = false;
    UpdateStatusLine();
  }
  window_.UpdateWindow();
}

void MainView::ShowPermissionProblem(const std::string& text) {
  permissionProblem_ = text;
  UpdateStatusLine();
}

void MainView::ShowNoDevice() {
  noDevice_ = true;
  UpdateStatusLine();
}

// A permission problem outranks the no-device text. With both set the problem shows; once it is
// cleared to "", the no-device text takes its place, and with neither the line hides.
void MainView::UpdateStatusLine() {
  ShowStatusText(!permissionProblem_.empty() ? permissionProblem_
                 : noDevice_                 ? sys::Translate(kNoDeviceText)
                                             : std::string());
}

void MainView::FinishSetUp() {
  StartTimers();
  pages_.System().SystemFromWindows();
  applyButton_.EnableWindow(TRUE);
  okButton_.EnableWindow(TRUE);
  // Also enables the other three page buttons, which LayOut left disabled.
  ShowPage(kKeyPageButton);
  SelectProfile(1);  // nothing while the mouse is absent
  pages_.EnableDeviceButtons(true);
}

// Cancel and the profile buttons are left as they are.
void MainView::EnableDeviceControls(bool enable) {
  applyButton_.EnableWindow(enable);
  okButton_.EnableWindow(enable);
  for (int id : {kKeyPageButton, kAdvancedPageButton, kSystemPageButton, kSensitivityPageButton}) {
    window_.GetDlgItem(id)->EnableWindow(enable);
  }
  pages_.EnableDeviceButtons(enable);
}

void MainView::ShowStatusText(const std::string& text) {
  // The skin under an earlier text comes back before the new one is drawn over it.
  CRect r = kStatusRect;
  window_.InvalidateRect(&r, FALSE);
  // The text is stored even while the progress bar covers the place, so that ShowProgress(false)
  // can bring it up afterwards.
  statusLine_.SetWindowText(text);
  statusLine_.ShowWindow(!text.empty() && !progress_.IsWindowVisible() ? SW_SHOW : SW_HIDE);
  window_.UpdateWindow();
}

void MainView::ShowProgress(bool visible) {
  progress_.ShowWindow(visible ? SW_SHOW : SW_HIDE);
  // The stored window text decides whether the line returns: an empty one stays hidden.
  statusLine_.ShowWindow(!visible && !statusLine_.GetWindowText().empty() ? SW_SHOW : SW_HIDE);
  if (!visible) {
    // The skin under the bar comes back.
    CRect r = kProgressRect;
    window_.InvalidateRect(&r, FALSE);
  }
  window_.UpdateWindow();
}

void MainView::SetProgress(int percent) {
  progress_.SetPos(percent);
  window_.UpdateWindow();
}

// The hollow brush paints no background, so the skin shows through around the text. It is a member
// because the caller uses it after this returns.
CBrush* MainView::StatusLineColours(CDC* dc, CWnd* control) {
  if (control != &statusLine_) return nullptr;
  dc->SetTextColor(kStatusColour);
  dc->SetBkMode(TRANSPARENT);
  return &statusBrush_;
}

// Can be called again at each set-up: the running timers are stopped first. A period of 0 leaves
// that timer off.
void MainView::StartTimers() {
  StopTimers();
  if (setup_.batteryPollMs) window_.SetTimer(kBatteryTimer, setup_.batteryPollMs);
  if (setup_.iconMs) window_.SetTimer(kIconTimer, setup_.iconMs);
  if (setup_.profilePollMs) window_.SetTimer(kProfileTimer, setup_.profilePollMs);
  timersRunning_ = true;
}

void MainView::StopTimers() {
  // Without a window handle there is nothing to kill timers on, so a call before creation or after
  // destruction does nothing.
  if (!timersRunning_ || !window_.m_hWnd) return;
  window_.KillTimer(kBatteryTimer);
  window_.KillTimer(kIconTimer);
  window_.KillTimer(kProfileTimer);
  timersRunning_ = false;
}

}  // namespace app
