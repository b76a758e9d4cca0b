#pragma once
// The devices of the main window over the feature-report link: the handles the watch finds
// and the write paths use, the locks against other programs, and the queries. Worker thread
// only.

#include <optional>

#include "quillon/app/DeviceWatch.h"
#include "quillon/device/DeviceLock.h"

namespace app {

class LinkDevices final : public WatchDevices {
public:
  explicit LinkDevices(device::DeviceLink& link) : link_(link) {}

  bool Find(device::DeviceKind kind, device::FindReport& found) override;
  bool Hold(device::DeviceKind kind, int waitMs) override;
  void Release(device::DeviceKind kind) override;
  int QueryProfile(device::DeviceKind kind) override;
  int QueryBattery(device::DeviceKind kind) override;
  void ReadImageWords(device::DeviceKind kind, device::Image& image) override;

  // What the last Find kept: the invalid handle while the device is away.
  const device::DeviceHandle& Handle(device::DeviceKind kind) const {
    return kind == device::DeviceKind::Mouse ? txHandle_ : rxHandle_;
  }

private:
  std::optional<device::DeviceLock>& LockOf(device::DeviceKind kind) {
    return kind == device::DeviceKind::Mouse ? txHeld_ : rxHeld_;
  }

  device::DeviceLink& link_;
  device::IdentityRecord identity_;
  device::DeviceHandle txHandle_;
  device::DeviceHandle rxHandle_;
  std::optional<device::DeviceLock> txHeld_;
  std::optional<device::DeviceLock> rxHeld_;
};

}  // namespace app
