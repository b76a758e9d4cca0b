#pragma once
// The real HID backend: hidraw interfaces found through libudev, feature reports through
// the hidraw ioctls.

#include "platform/hid/HidAccess.h"

namespace hid {

class HidrawBackend final : public Backend {
public:
  // Interfaces in the order udev lists them. Vendor, product and release number come from
  // the USB device above the interface (off USB: vendor and product of the hid device, release
  // 0); the feature report length from its report descriptor. An interface whose attributes
  // cannot be read is left out.
  std::vector<InterfaceInfo> Enumerate() override;
  OpenResult Open(const std::string& path) override;
};

}  // namespace hid
