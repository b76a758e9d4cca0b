#include "quillon/app/DeviceWatch.h"

#include "quillon/app/WatchRules.h"
#include "quillon/device/DeviceAccess.h"
#include "quillon/device/DeviceLock.h"

#include <iostream>

namespace app {

using device::DeviceKind;

namespace {

// A device held for as long as the scope runs.
class Held {
public:
  Held(WatchDevices& devices, DeviceKind kind, int waitMs)
      : devices_(devices), kind_(kind), held_(devices.Hold(kind, waitMs)) {}
  ~Held() {
    if (held_) devices_.Release(kind_);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  explicit operator bool() const { return held_; }

private:
  WatchDevices& devices_;
  DeviceKind kind_;
  bool held_;
};

// A poll never waits for another program: it tries the lock once and is skipped while one
// holds the device.
constexpr int kPollWaitMs = 0;

}  // namespace

// --- Rescan ---

// A device the user may not open is no silent "no device": said once on stderr, where a user
// who starts the window from a terminal, or the session's log, sees it, and in the window's
// status line until a rescan opens it.
void DeviceWatch::ReportPermission(const device::FindReport& found) {
  const std::string problem = device::PermissionProblem(found.openFailures).value_or("");
  if (problem == reportedPermission_) return;
  reportedPermission_ = problem;
  if (!problem.empty()) std::cerr << "quillon: " << problem << std::endl;
  sink_.PermissionProblem(problem);
}

bool DeviceWatch::Rescan() {
  if (!WaitForQuiet(deviceChanges_, clock_, stopping_)) return false;
  deviceChanges_ = 0;

  device::FindReport found;
  const bool txFound = devices_.Find(DeviceKind::Mouse, found);
  const bool rxFound = devices_.Find(DeviceKind::Receiver, found);
  ReportPermission(found);

  // A new device is read with the device held; one that another program keeps busy is
  // looked at again by the next rescan.
  bool busy = false;
  if (!txFound) {
    txPresent_ = false;
    sink_.Presence(DeviceKind::Mouse, false);
  } else if (!txPresent_) {
    if (Held held{devices_, DeviceKind::Mouse, device::kBusyWaitMs}) {
      SetUpMouse();
    } else {
      busy = true;
    }
  }

  if (!rxFound) {
    rxPresent_ = false;
    sink_.Presence(DeviceKind::Receiver, false);
  } else if (!rxPresent_) {
    if (Held held{devices_, DeviceKind::Receiver, device::kBusyWaitMs}) {
      SetUpReceiver();
    } else {
      busy = true;
    }
  }

  if (!txPresent_ && !rxPresent_) sink_.NoDevices();
  return busy;
}

void DeviceWatch::SetUpMouse() {
  txPresent_ = true;
  txLastProfile_ = devices_.QueryProfile(DeviceKind::Mouse);
  ReadImage(DeviceKind::Mouse);
  sink_.Presence(DeviceKind::Mouse, true);
  txBattery_ = devices_.QueryBattery(DeviceKind::Mouse);
  sink_.SetUpDone(DeviceKind::Mouse, txBattery_);
}

void DeviceWatch::SetUpReceiver() {
  rxPresent_ = true;
  rxLastProfile_ = devices_.QueryProfile(DeviceKind::Receiver);
  if (!txPresent_ && (rxLastProfile_ == 1 || rxLastProfile_ == 2)) sink_.ReceiverProfile(rxLastProfile_);

  ReadImage(DeviceKind::Receiver);
  sink_.Presence(DeviceKind::Receiver, true);
  // The mouse, when it is there, leads the battery picture and has started the pages.
  if (txPresent_) return;

  rxBattery_ = devices_.QueryBattery(DeviceKind::Receiver);
  sink_.SetUpDone(DeviceKind::Receiver, rxBattery_);
}

void DeviceWatch::ReadImage(DeviceKind kind) {
  device::Image read{};
  devices_.ReadImageWords(kind, read);
  if (kind == DeviceKind::Mouse) {
    device::ApplyTxValidityTest(read);
  } else {
    device::ApplyRxValidityTest(read);
  }
  sink_.ImageRead(kind, read);
}

// --- Polls ---

void DeviceWatch::ReportBattery(DeviceKind kind, int level) {
  int& last = kind == DeviceKind::Mouse ? txBattery_ : rxBattery_;
  if (level == last) return;
  last = level;
  sink_.BatteryChanged(kind, level);
}

void DeviceWatch::BatteryPoll() {
  if (txPresent_ || rxPresent_) {
    const DeviceKind kind = txPresent_ ? DeviceKind::Mouse : DeviceKind::Receiver;
    if (Held held{devices_, kind, kPollWaitMs}) ReportBattery(kind, devices_.QueryBattery(kind));
  }
  sink_.BatteryPolled(txPresent_ || rxPresent_);
}

void DeviceWatch::ProfilePoll() {
  if (!txPresent_ && !rxPresent_) return;
  const DeviceKind kind = txPresent_ ? DeviceKind::Mouse : DeviceKind::Receiver;
  int current;
  {
    Held held{devices_, kind, kPollWaitMs};
    if (!held) return;  // skipped, like a poll that would wait for a transfer
    current = devices_.QueryProfile(kind);
  }
  int& last = kind == DeviceKind::Mouse ? txLastProfile_ : rxLastProfile_;
  if (!ProfilePollSwitches(current, last, profileChangeCount_)) return;
  last = current;
  sink_.ProfileSwitched(kind, current);
}

}  // namespace app
