#pragma once
// What the main window holds for its pages and its device work: the two images, the devices'
// presence as the window shows it, the reconfigure flag and the busy flag. Window thread, but
// for the busy flag, which the worker sets while a write path runs.

#include <atomic>

#include "quillon/device/DeviceLink.h"
#include "quillon/device/ParameterImage.h"

namespace app {

struct MainState {
  device::Image tx{};
  device::Image rx{};
  bool txPresent = false;
  bool rxPresent = false;
  bool reconfigure = false;  // the next mouse write ends with the full commit
  std::atomic<bool> busy{false};

  device::Image& ImageOf(device::DeviceKind kind) { return kind == device::DeviceKind::Mouse ? tx : rx; }
};

}  // namespace app
