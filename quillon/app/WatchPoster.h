#pragma once
// The device watch's results, posted to the window thread in the order they come and applied
// there to the main window's pictures and pages. Called on the worker; never waits.

#include "quillon/app/DeviceWatch.h"
#include "quillon/app/MainView.h"
#include "quillon/app/WindowChannel.h"

namespace app {

class WatchPoster final : public WatchSink {
public:
  WatchPoster(WindowChannel& channel, MainView& view) : channel_(channel), view_(view) {}

  void PermissionProblem(const std::string& text) override;
  void Presence(device::DeviceKind kind, bool present) override;
  void ImageRead(device::DeviceKind kind, const device::Image& image) override;
  void ReceiverProfile(int profile) override;
  void SetUpDone(device::DeviceKind kind, int battery) override;
  void NoDevices() override;
  void BatteryChanged(device::DeviceKind kind, int level) override;
  void BatteryPolled(bool anyDevice) override;
  void ProfileSwitched(device::DeviceKind kind, int profile) override;

private:
  WindowChannel& channel_;
  MainView& view_;
};

}  // namespace app
