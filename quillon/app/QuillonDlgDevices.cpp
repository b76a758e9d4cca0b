// The main window's side of its device work: the worker's requests (rescan, polls, Apply, OK,
// factory reset), the write paths, and what the device watch reports, applied to the pictures
// and pages. Everything that talks to a device runs on the worker; every change to a control
// goes to the window thread through the one ordered channel. A write path starts from a
// snapshot taken there and posts its steps back; it waits only for the boxes that ask the user.

#include "platform/sys/MessageCatalog.h"
#include "platform/ui/Desktop.h"
#include "quillon/app/QuillonDlg.h"
#include "quillon/app/WatchRules.h"
#include "quillon/res/Dialogs.h"

namespace app {

using namespace res::mainwnd;

namespace {

// The status line while no device is there: grey pictures alone would not say why nothing
// works, nor where to look.
constexpr const char* kNoDeviceText = N_("未找到设备：请连接鼠标或接收器。运行 quillonctl doctor 可查看原因。");

}  // namespace

void CQuillonDlg::OnWindowThread(const std::function<void()>& fn) {
  (void)channel_.Call(fn);  // false only once the window has gone: nothing is left to change
}

void CQuillonDlg::OnDeviceChange() {
  watch_.DeviceChanged();
  requests_.Store(Request::Rescan);
}

void CQuillonDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case kBatteryTimer: requests_.StorePoll(PollKind::Battery); return;
    case kProfileTimer: requests_.StorePoll(PollKind::Profile); return;
    case kIconTimer: UpdateBatteryPicture(); return;
    default: CDialogEx::OnTimer(id);
  }
}

void CQuillonDlg::RunRequest(const RequestSlot::Taken& taken) {
  auto enableWindow = [this](bool enable) { channel_.Post([this, enable] { EnableWindow(enable); }); };
  switch (taken.request) {
    case Request::Rescan:
      enableWindow(false);
      if (watch_.Rescan()) requests_.Store(Request::Rescan);  // another program kept a device that came
      enableWindow(true);
      break;
    case Request::Poll:
      // The battery poll stands still while a write path runs.
      if (taken.poll == PollKind::Battery && !busy_) watch_.BatteryPoll();
      if (taken.poll == PollKind::Profile) watch_.ProfilePoll();
      requests_.EndPoll();
      break;
    case Request::Apply:
      enableWindow(false);
      (void)RunWritePath(&device::ApplyPath);  // the outcome box has told the user
      enableWindow(true);
      break;
    case Request::FactoryReset:
      enableWindow(false);
      (void)RunWritePath(&device::FactoryResetPath);  // the pages show what the devices hold
      enableWindow(true);
      break;
    case Request::Ok:
      if (std::optional<device::PathResult> result = RunWritePath(&device::OkPath); !result || result->busy) {
        // Another program held a device: nothing was written, the window stays.
        enableWindow(true);
        break;
      }
      // Nothing else reaches the devices: the window closes.
      requests_.Close();
      PostMessage(kMsgCloseAfterOk);
      break;
    case Request::None: break;
  }
}

// The write paths' view of the pages: a collect step hands over the snapshot's collected
// image; a fill step posts the window a copy of the image to hold and show.
class CQuillonDlg::WorkerSteps final : public device::ImageSteps {
public:
  WorkerSteps(CQuillonDlg& dlg, const WriteSnapshot& snapshot) : dlg_(dlg), snapshot_(snapshot) {}

  void CollectTx(device::Image& tx) override { tx = snapshot_.collectedTx; }
  void CollectRx(device::Image& rx) override { rx = snapshot_.collectedRx; }
  void FillFromTx(const device::Image& tx) override { dlg_.PostFill(device::DeviceKind::Mouse, tx); }
  void FillFromRx(const device::Image& rx) override { dlg_.PostFill(device::DeviceKind::Receiver, rx); }
  void FillFromResetRx(const device::Image& rx) override {
    dlg_.channel_.Post([&dlg = dlg_, rx] {
      dlg.rxImage_ = rx;
      dlg.FillFromResetRx(dlg.rxImage_);
    });
  }

private:
  CQuillonDlg& dlg_;
  const WriteSnapshot& snapshot_;
};

CQuillonDlg::WriteSnapshot CQuillonDlg::TakeSnapshot() {
  WriteSnapshot snapshot{txImage_, rxImage_, txImage_, rxImage_, reconfigure_};
  CollectTx(snapshot.collectedTx);
  CollectRx(snapshot.collectedRx);
  return snapshot;
}

std::optional<device::PathResult> CQuillonDlg::RunWritePath(WritePath path) {
  // The one wait before the writes: the snapshot follows whatever the window did before the
  // worker took the request (a rescan's fill, the user's last change).
  WriteSnapshot snapshot;
  if (!channel_.Call([&] { snapshot = TakeSnapshot(); })) return std::nullopt;

  device::TransferState state{link_,
                              devices_.Handle(device::DeviceKind::Mouse),
                              devices_.Handle(device::DeviceKind::Receiver),
                              watch_.Present(device::DeviceKind::Mouse),
                              watch_.Present(device::DeviceKind::Receiver),
                              snapshot.tx,
                              snapshot.rx,
                              snapshot.reconfigure,
                              busy_};
  WorkerSteps steps(*this, snapshot);
  device::WindowParts parts{*this, *this, steps, *this};
  device::PathResult result = path(state, parts);
  if (!result.busy) {
    channel_.Post([this, tx = snapshot.tx, rx = snapshot.rx, reconfigure = snapshot.reconfigure] {
      txImage_ = tx;
      rxImage_ = rx;
      reconfigure_ = reconfigure;
    });
  }
  return result;
}

// --- What the watch reports (worker thread), applied on the window thread ---

void CQuillonDlg::WatchPoster::PermissionProblem(const std::string& text) {
  dlg_.channel_.Post([&dlg = dlg_, text] {
    dlg.permissionProblem_ = text;
    dlg.UpdateStatusLine();
  });
}

void CQuillonDlg::WatchPoster::Presence(device::DeviceKind kind, bool present) {
  dlg_.channel_.Post([&dlg = dlg_, kind, present] { dlg.ShowPresence(kind, present); });
}

void CQuillonDlg::WatchPoster::ImageRead(device::DeviceKind kind, const device::Image& image) {
  dlg_.PostFill(kind, image);
}

void CQuillonDlg::WatchPoster::ReceiverProfile(int profile) {
  dlg_.channel_.Post([&dlg = dlg_, profile] { dlg.ShowProfile(profile); });
}

void CQuillonDlg::WatchPoster::SetUpDone(device::DeviceKind kind, int battery) {
  dlg_.channel_.Post([&dlg = dlg_, kind, battery] {
    if (kind == device::DeviceKind::Mouse) {
      dlg.txBattery_ = battery;
      dlg.chargeStep_ = 0;
    } else {
      dlg.rxBattery_ = battery;
    }
    dlg.UpdateBatteryPicture();
    dlg.FinishSetUp();
  });
}

void CQuillonDlg::WatchPoster::NoDevices() {
  dlg_.channel_.Post([&dlg = dlg_] {
    dlg.ShowBattery(kBatteryEmpty);
    dlg.StopTimers();
    dlg.EnableDeviceControls(false);
    dlg.noDevice_ = true;
    dlg.UpdateStatusLine();
  });
}

void CQuillonDlg::WatchPoster::BatteryChanged(device::DeviceKind kind, int level) {
  dlg_.channel_.Post(
      [&dlg = dlg_, kind, level] { (kind == device::DeviceKind::Mouse ? dlg.txBattery_ : dlg.rxBattery_) = level; });
}

void CQuillonDlg::WatchPoster::BatteryPolled(bool anyDevice) {
  dlg_.channel_.Post([&dlg = dlg_, anyDevice] {
    if (!anyDevice) dlg.ShowBattery(kBatteryEmpty);
    // The picture itself follows at the next icon-timer tick.
    dlg.Invalidate(FALSE);
  });
}

void CQuillonDlg::WatchPoster::ProfileSwitched(device::DeviceKind kind, int profile) {
  dlg_.channel_.Post([&dlg = dlg_, kind, profile] {
    if (profile == 1 || profile == 2) dlg.ShowProfile(profile);
    if (kind == device::DeviceKind::Mouse) {
      dlg.FillFromTx(dlg.txImage_);
    } else {
      dlg.FillFromRx(dlg.rxImage_);
    }
    dlg.Invalidate(FALSE);
  });
}

// --- Steps of the watch's and the write paths' results ---

void CQuillonDlg::PostFill(device::DeviceKind kind, const device::Image& image) {
  channel_.Post([this, kind, image] {
    if (kind == device::DeviceKind::Mouse) {
      txImage_ = image;
      FillFromTx(txImage_);
    } else {
      rxImage_ = image;
      FillFromRx(rxImage_);
    }
  });
}

void CQuillonDlg::ShowProfile(int profile) {
  keyPage_.SetProfileName(profile == 1 ? pages::kProfileOneName : pages::kProfileTwoName);
  SetProfileButtons(profile);
}

void CQuillonDlg::FinishSetUp() {
  StartTimers();
  systemPage_.SystemFromWindows();
  applyButton_.EnableWindow(TRUE);
  okButton_.EnableWindow(TRUE);
  ShowPage(kKeyPageButton);
  SelectProfile(1);  // nothing while the mouse is absent
  keyPage_.EnableFileButtons(true);
  advancedPage_.EnableResetButton(true);
}

void CQuillonDlg::ShowPresence(device::DeviceKind kind, bool present) {
  const int show = present ? SW_SHOW : SW_HIDE;
  const int hide = present ? SW_HIDE : SW_SHOW;
  if (kind == device::DeviceKind::Mouse) {
    txPresent_ = present;
    statusPictures_[kUsbGrey - kUsbGrey].ShowWindow(hide);
    statusPictures_[kUsbGreen - kUsbGrey].ShowWindow(show);
    keyPage_.EnableAssignButtons(present);
    sensitivityPage_.EnableMouseControls(present);
    advancedPage_.EnableMouseControls(present);
  } else {
    rxPresent_ = present;
    statusPictures_[kWirelessGrey - kUsbGrey].ShowWindow(hide);
    statusPictures_[kWirelessGreen - kUsbGrey].ShowWindow(show);
    advancedPage_.ShowReceiverControls(present);
  }
  if (present && noDevice_) {
    noDevice_ = false;
    UpdateStatusLine();
  }
  UpdateWindow();
}

void CQuillonDlg::UpdateStatusLine() {
  ShowStatusText(!permissionProblem_.empty() ? permissionProblem_
                 : noDevice_                 ? sys::Translate(kNoDeviceText)
                                             : std::string());
}

void CQuillonDlg::EnableDeviceControls(bool enable) {
  applyButton_.EnableWindow(enable);
  okButton_.EnableWindow(enable);
  for (int id : {kKeyPageButton, kAdvancedPageButton, kSystemPageButton, kSensitivityPageButton}) {
    GetDlgItem(id)->EnableWindow(enable);
  }
  keyPage_.EnableFileButtons(enable);
  advancedPage_.EnableResetButton(enable);
}

// --- Battery picture and timers (window thread) ---

void CQuillonDlg::UpdateBatteryPicture() {
  BatteryInputs in;
  in.txPresent = txPresent_;
  in.rxPresent = rxPresent_;
  in.txBattery = txBattery_;
  in.rxBattery = rxBattery_;
  in.redShown = statusPictures_[kBatteryRed - kUsbGrey].IsWindowVisible() != FALSE;
  if (auto change = ChooseBatteryPicture(in, chargeStep_)) ShowBattery(change->show);
}

void CQuillonDlg::ShowBattery(int pictureId) {
  for (int id : kBatteryPictures) {
    statusPictures_[static_cast<size_t>(id - kUsbGrey)].ShowWindow(id == pictureId ? SW_SHOW : SW_HIDE);
  }
}

void CQuillonDlg::StartTimers() {
  StopTimers();
  if (setup_.batteryPollMs) SetTimer(kBatteryTimer, setup_.batteryPollMs);
  if (setup_.iconMs) SetTimer(kIconTimer, setup_.iconMs);
  if (setup_.profilePollMs) SetTimer(kProfileTimer, setup_.profilePollMs);
  timersRunning_ = true;
}

void CQuillonDlg::StopTimers() {
  if (!timersRunning_ || !m_hWnd) return;
  KillTimer(kBatteryTimer);
  KillTimer(kIconTimer);
  KillTimer(kProfileTimer);
  timersRunning_ = false;
}

}  // namespace app
