// The device watch of the main window: the worker's requests (rescan, polls, Apply, OK,
// factory reset), the presence steps, the battery picture and the timers. Everything here
// that talks to a device runs on the worker; every change to a control goes to the window
// thread through the one ordered channel. A write path starts from a snapshot taken there and
// posts its steps back; it waits only for the boxes that ask the user.

#include "platform/ui/Desktop.h"
#include "quillon/app/QuillonDlg.h"
#include "quillon/app/WatchRules.h"
#include "quillon/device/DeviceAccess.h"
#include "quillon/device/DeviceLock.h"
#include "quillon/res/Dialogs.h"

#include <iostream>

namespace app {

using namespace res::mainwnd;

void CQuillonDlg::OnWindowThread(const std::function<void()>& fn) {
  (void)channel_.Call(fn);  // false only once the window has gone: nothing is left to change
}

void CQuillonDlg::OnDeviceChange() {
  deviceChanges_.fetch_add(1);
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
      Rescan();
      enableWindow(true);
      break;
    case Request::Poll:
      if (taken.poll == PollKind::Battery) BatteryPoll();
      if (taken.poll == PollKind::Profile) ProfilePoll();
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
  void FillFromTx(const device::Image& tx) override {
    dlg_.channel_.Post([&dlg = dlg_, tx] {
      dlg.txImage_ = tx;
      dlg.FillFromTx(dlg.txImage_);
    });
  }
  void FillFromRx(const device::Image& rx) override {
    dlg_.channel_.Post([&dlg = dlg_, rx] {
      dlg.rxImage_ = rx;
      dlg.FillFromRx(dlg.rxImage_);
    });
  }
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

  device::TransferState state{
      link_, txHandle_, rxHandle_, txPresent_.load(), rxPresent_.load(), snapshot.tx, snapshot.rx, snapshot.reconfigure,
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

// --- Rescan ---

// A device the user may not open is no silent "no device": said once on stderr, where a user
// who starts the window from a terminal, or the session's log, sees it, and in the window's
// status line until a rescan opens it.
void CQuillonDlg::ReportPermission(const device::FindReport& found) {
  const std::string problem = device::PermissionProblem(found.openFailures).value_or("");
  if (problem == reportedPermission_) return;
  reportedPermission_ = problem;
  if (!problem.empty()) std::cerr << "quillon: " << problem << std::endl;
  OnWindowThread([&] { ShowStatusText(problem); });
}

void CQuillonDlg::Rescan() {
  if (!WaitForQuiet(deviceChanges_, setup_.deviceClock, stopping_)) return;
  deviceChanges_ = 0;

  device::FindReport found;
  txHandle_ = link_.FindDevice(identity_, device::DeviceKind::Mouse, &found);
  rxHandle_ = link_.FindDevice(identity_, device::DeviceKind::Receiver, &found);
  ReportPermission(found);

  // A new device is read with the device held; one that another program keeps busy is
  // looked at again by the next rescan.
  bool busy = false;
  if (!txHandle_.IsValid()) {
    txPresent_ = false;
    MousePresentStep(false);
  } else if (!txPresent_) {
    if (auto held = device::DeviceLock::Acquire({&txHandle_}, setup_.deviceClock)) {
      SetUpMouse();
    } else {
      busy = true;
    }
  }

  if (!rxHandle_.IsValid()) {
    rxPresent_ = false;
    ReceiverPresentStep(false);
  } else if (!rxPresent_) {
    if (auto held = device::DeviceLock::Acquire({&rxHandle_}, setup_.deviceClock)) {
      SetUpReceiver();
    } else {
      busy = true;
    }
  }
  if (busy) requests_.Store(Request::Rescan);

  if (!txPresent_ && !rxPresent_) {
    OnWindowThread([&] {
      ShowBattery(kBatteryEmpty);
      StopTimers();
      EnableDeviceControls(false);
    });
  }
}

void CQuillonDlg::SetUpMouse() {
  txPresent_ = true;
  txLastProfile_ = link_.QueryProfile(txHandle_);

  ReadImage(device::DeviceKind::Mouse);

  MousePresentStep(true);
  txBattery_ = link_.QueryBattery(txHandle_, true);
  OnWindowThread([&] {
    chargeStep_ = 0;
    UpdateBatteryPicture();
    FinishSetUp();
  });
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

void CQuillonDlg::SetUpReceiver() {
  rxPresent_ = true;
  rxLastProfile_ = link_.QueryProfile(rxHandle_);
  if (!txPresent_ && (rxLastProfile_ == 1 || rxLastProfile_ == 2)) {
    const int profile = rxLastProfile_;
    OnWindowThread([&] {
      keyPage_.SetProfileName(profile == 1 ? pages::kProfileOneName : pages::kProfileTwoName);
      SetProfileButtons(profile);
    });
  }

  ReadImage(device::DeviceKind::Receiver);

  ReceiverPresentStep(true);
  if (txPresent_) return;

  rxBattery_ = link_.QueryBattery(rxHandle_, false);
  OnWindowThread([&] {
    UpdateBatteryPicture();
    FinishSetUp();
  });
}

void CQuillonDlg::ReadImage(device::DeviceKind kind) {
  // Read into a copy: the window thread owns the image and gets it with its fill.
  const bool mouse = kind == device::DeviceKind::Mouse;
  device::Image read{};
  device::ReadImageWords(link_, mouse ? txHandle_ : rxHandle_, kind, read);
  if (mouse) {
    device::ApplyTxValidityTest(read);
  } else {
    device::ApplyRxValidityTest(read);
  }
  OnWindowThread([&] {
    if (mouse) {
      txImage_ = read;
      FillFromTx(txImage_);
    } else {
      rxImage_ = read;
      FillFromRx(rxImage_);
    }
  });
}

void CQuillonDlg::MousePresentStep(bool present) {
  OnWindowThread([&] {
    statusPictures_[kUsbGrey - kUsbGrey].ShowWindow(present ? SW_HIDE : SW_SHOW);
    statusPictures_[kUsbGreen - kUsbGrey].ShowWindow(present ? SW_SHOW : SW_HIDE);
    keyPage_.EnableAssignButtons(present);
    sensitivityPage_.EnableMouseControls(present);
    advancedPage_.EnableMouseControls(present);
    UpdateWindow();
  });
}

void CQuillonDlg::ReceiverPresentStep(bool present) {
  OnWindowThread([&] {
    statusPictures_[kWirelessGrey - kUsbGrey].ShowWindow(present ? SW_HIDE : SW_SHOW);
    statusPictures_[kWirelessGreen - kUsbGrey].ShowWindow(present ? SW_SHOW : SW_HIDE);
    advancedPage_.ShowReceiverControls(present);
    UpdateWindow();
  });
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

// --- Polls ---

void CQuillonDlg::BatteryPoll() {
  if (busy_) return;
  // A poll never waits for another program: it is skipped while one holds the device.
  if (txPresent_) {
    if (auto held = device::DeviceLock::Acquire({&txHandle_}, setup_.deviceClock, 0)) {
      txBattery_ = link_.QueryBattery(txHandle_, true);
    }
  } else if (rxPresent_) {
    if (auto held = device::DeviceLock::Acquire({&rxHandle_}, setup_.deviceClock, 0)) {
      rxBattery_ = link_.QueryBattery(rxHandle_, false);
    }
  } else {
    OnWindowThread([&] { ShowBattery(kBatteryEmpty); });
  }
  // The picture itself follows at the next icon-timer tick.
  OnWindowThread([&] { Invalidate(FALSE); });
}

void CQuillonDlg::ProfilePoll() {
  const bool mouse = txPresent_;
  if (!mouse && !rxPresent_) return;
  const device::DeviceHandle& handle = mouse ? txHandle_ : rxHandle_;
  int current;
  {
    auto held = device::DeviceLock::Acquire({&handle}, setup_.deviceClock, 0);
    if (!held) return;  // skipped, like a poll that would wait for a transfer
    current = link_.QueryProfile(handle);
  }
  const int last = mouse ? txLastProfile_ : rxLastProfile_;
  if (!ProfilePollSwitches(current, last, profileChangeCount_)) return;

  if (mouse) {
    txLastProfile_ = current;
  } else {
    rxLastProfile_ = current;
  }
  OnWindowThread([&] {
    if (current == 1 || current == 2) {
      keyPage_.SetProfileName(current == 1 ? pages::kProfileOneName : pages::kProfileTwoName);
      SetProfileButtons(current);
    }
    if (mouse) {
      FillFromTx(txImage_);
    } else {
      FillFromRx(rxImage_);
    }
    Invalidate(FALSE);
  });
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
