#include "quillon/app/DeviceWork.h"

namespace app {

DeviceWork::DeviceWork(const WatchSetup& setup, WatchSink& sink, PathPoster& paths, const std::atomic<bool>& busy,
                       std::function<void()> afterEach, std::function<void()> closeAfterOk)
    : link_(setup.hid, setup.deviceClock),
      devices_(link_),
      watch_(devices_, sink, setup.deviceClock),
      paths_(paths),
      busy_(busy),
      closeAfterOk_(std::move(closeAfterOk)),
      worker_(
          requests_, [this](const RequestSlot::Taken& taken) { RunRequest(taken); }, std::move(afterEach)) {}

void DeviceWork::DeviceChanged() {
  watch_.DeviceChanged();
  requests_.Store(Request::Rescan);
}

void DeviceWork::Stop() {
  watch_.Stop();
  worker_.Stop();
}

void DeviceWork::RunRequest(const RequestSlot::Taken& taken) {
  switch (taken.request) {
    case Request::Rescan:
      paths_.EnableWindow(false);
      if (watch_.Rescan()) requests_.Store(Request::Rescan);  // another program kept a device that came
      paths_.EnableWindow(true);
      break;
    case Request::Poll:
      // The battery poll stands still while a write path runs.
      if (taken.poll == PollKind::Battery && !busy_) watch_.BatteryPoll();
      if (taken.poll == PollKind::Profile) watch_.ProfilePoll();
      requests_.EndPoll();
      break;
    case Request::Apply:
      paths_.EnableWindow(false);
      (void)RunWritePath(&device::ApplyPath);  // the outcome box has told the user
      paths_.EnableWindow(true);
      break;
    case Request::FactoryReset:
      paths_.EnableWindow(false);
      (void)RunWritePath(&device::FactoryResetPath);  // the pages show what the devices hold
      paths_.EnableWindow(true);
      break;
    case Request::Ok:
      if (std::optional<device::PathResult> result = RunWritePath(&device::OkPath); !result || result->busy) {
        // Another program held a device: nothing was written, the window stays.
        paths_.EnableWindow(true);
        break;
      }
      // Nothing else reaches the devices: the window closes.
      requests_.Close();
      closeAfterOk_();
      break;
    case Request::None: break;
  }
}

std::optional<device::PathResult> DeviceWork::RunWritePath(WritePath path) {
  // The one wait before the writes: the snapshot follows whatever the window did before the
  // worker took the request.
  std::optional<device::WriteSnapshot> snapshot = paths_.TakeSnapshot();
  if (!snapshot) return std::nullopt;
  const device::PathDevices devices{
      link_, devices_.Handle(device::DeviceKind::Mouse), devices_.Handle(device::DeviceKind::Receiver),
      watch_.Present(device::DeviceKind::Mouse), watch_.Present(device::DeviceKind::Receiver)};
  device::PathResult result = path(devices, std::move(*snapshot), paths_);
  if (!result.busy) paths_.HandBack(result);
  return result;
}

}  // namespace app
