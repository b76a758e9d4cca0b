#include "quillon/app/LinkDevices.h"

#include "quillon/device/ImageTransfer.h"

namespace app {

bool LinkDevices::Find(device::DeviceKind kind, device::FindReport& found) {
  device::DeviceHandle& handle = kind == device::DeviceKind::Mouse ? txHandle_ : rxHandle_;
  handle = link_.FindDevice(identity_, kind, &found);
  return handle.IsValid();
}

bool LinkDevices::Hold(device::DeviceKind kind, int waitMs) {
  LockOf(kind) = device::DeviceLock::Acquire({&Handle(kind)}, link_.Clock(), waitMs);
  return LockOf(kind).has_value();
}

void LinkDevices::Release(device::DeviceKind kind) { LockOf(kind).reset(); }

int LinkDevices::QueryProfile(device::DeviceKind kind) { return link_.QueryProfile(Handle(kind)); }

// The mouse's answer is checked for the echo of the command, the receiver's is not.
int LinkDevices::QueryBattery(device::DeviceKind kind) {
  return link_.QueryBattery(Handle(kind), kind == device::DeviceKind::Mouse);
}

void LinkDevices::ReadImageWords(device::DeviceKind kind, device::Image& image) {
  (void)device::ReadImageWords(link_, Handle(kind), kind, image);  // a failed word reads 0xFFFF
}

}  // namespace app
