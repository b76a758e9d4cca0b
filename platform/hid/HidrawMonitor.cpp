/*
 * Listens to udev for hidraw devices and reports their arrival and removal one event at a time.
 * Start() sets up the monitor that Fd() and ReadEvent() depend on; before it they return -1 and
 * nothing.
 */
#include "platform/hid/HidrawMonitor.h"

#include <libudev.h>

#include <cstring>

namespace hid {

HidrawMonitor::~HidrawMonitor() {
  if (monitor_) udev_monitor_unref(monitor_);
  if (context_) udev_unref(context_);
}

bool HidrawMonitor::Start() {
  if (monitor_) return true;
  context_ = udev_new();
  if (!context_) {
    error_ = "udev_new failed";
    return false;
  }
  // The "udev" source delivers events after udev has run its rules, so a new node already has its
  // permissions when the arrival is read.
  monitor_ = udev_monitor_new_from_netlink(context_, "udev");
  if (!monitor_) {
    error_ = "udev_monitor_new_from_netlink failed";
    return false;
  }
  // The filter is set before receiving starts, so that no other subsystem's events get queued.
  if (int rc = udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr); rc < 0) {
    error_ = std::string("udev_monitor_filter_add_match_subsystem_devtype: ") + std::strerror(-rc);
    return false;
  }
  if (int rc = udev_monitor_enable_receiving(monitor_); rc < 0) {
    error_ = std::string("udev_monitor_enable_receiving: ") + std::strerror(-rc);
    return false;
  }
  return true;
}

int HidrawMonitor::Fd() const { return monitor_ ? udev_monitor_get_fd(monitor_) : -1; }

std::optional<DeviceEvent> HidrawMonitor::ReadEvent() {
  if (!monitor_) return std::nullopt;
  // The monitor socket is non-blocking, so this returns null when nothing is waiting.
  while (udev_device* dev = udev_monitor_receive_device(monitor_)) {
    const char* action = udev_device_get_action(dev);
    const char* node = udev_device_get_devnode(dev);
    std::optional<DeviceEvent> event;
    if (action && node) {
      if (std::strcmp(action, "add") == 0) event = DeviceEvent{DeviceEvent::Kind::Arrival, node};
      if (std::strcmp(action, "remove") == 0) event = DeviceEvent{DeviceEvent::Kind::Removal, node};
    }
    udev_device_unref(dev);
    // Other actions, such as "change", are dropped and the loop reads on, so a readable Fd() may
    // still yield no event.
    if (event) return event;
  }
  return std::nullopt;
}

}  // namespace hid
