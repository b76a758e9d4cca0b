#pragma once
// One program at a time on a device: the devices a read, an Apply or a reset talks to are
// held, through hid::Device::TryLock, from its first report to its last. Another program (a
// second window, quillonctl) that wants them meanwhile waits a moment and then gives up with
// "device busy" instead of slipping its reports between ours.

#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/sys/Clock.h"
#include "quillon/device/DeviceLink.h"

namespace device {

// "A moment": long enough for another program's poll or short query to end, far shorter
// than its whole write (about 3.5 s for the mouse), which the user is told about instead.
constexpr int kBusyWaitMs = 2000;
// How often a waiting program looks again.
constexpr int kBusyPollMs = 50;

class DeviceLock {
public:
  DeviceLock(DeviceLock&& other) noexcept : held_(std::move(other.held_)) { other.held_.clear(); }
  DeviceLock& operator=(DeviceLock&& other) noexcept;
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  ~DeviceLock() { Release(); }

  // Holds every valid handle of `handles` (invalid ones are skipped), waiting up to `waitMs`
  // of `clock` for another holder to let go; 0 tries once. None when one stays busy: then
  // nothing is held.
  static std::optional<DeviceLock> Acquire(std::initializer_list<const DeviceHandle*> handles, sys::Clock& clock,
                                           int waitMs = kBusyWaitMs);

private:
  DeviceLock() = default;
  void Release();

  std::vector<hid::Device*> held_;
};

}  // namespace device
