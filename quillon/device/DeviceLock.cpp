/*
 * Takes several device locks or none: a failed Acquire returns early, and its local lock releases
 * what was already taken.
 */
#include "quillon/device/DeviceLock.h"

namespace device {

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
  if (this != &other) {
    Release();
    held_ = std::move(other.held_);
    other.held_.clear();
  }
  return *this;
}

void DeviceLock::Release() {
  for (hid::Device* device : held_) device->Unlock();
  held_.clear();
}

std::optional<DeviceLock> DeviceLock::Acquire(std::initializer_list<const DeviceHandle*> handles, sys::Clock& clock,
                                              int waitMs) {
  DeviceLock lock;
  for (const DeviceHandle* handle : handles) {
    if (!handle->IsValid()) continue;
    hid::Device* device = handle->Device();
    // The wait restarts for each handle. With 2000 ms and a 50 ms poll, a device is tried 41 times
    // before giving up.
    int waited = 0;
    while (!device->TryLock()) {
      if (waited >= waitMs) return std::nullopt;  // `lock` lets go of what it holds
      clock.SleepMs(kBusyPollMs);
      waited += kBusyPollMs;
    }
    // Raw pointers: the handles must outlive the lock.
    lock.held_.push_back(device);
  }
  return lock;
}

}  // namespace device
