#pragma once
// Where the main window's device-change notifications come from: the udev monitor for real
// devices, the state file of the simulated ones (another program plugging or unplugging
// them by editing it, e.g. quillonctl). Each source posts WM_DEVICECHANGE to the window once
// the window is there; a burst of them is the device watch's to settle.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/hid/HidrawMonitor.h"
#include "platform/sys/FdWatcher.h"
#include "platform/sys/FileWatcher.h"
#include "platform/ui/Defs.h"

namespace sim {
class TxRxBackend;
}

namespace app {

// wParam of the notifications: the device tree changed.
constexpr WPARAM kDeviceNodesChanged = 0x0007;

// The window the notifications go to; null until it exists and after it is gone.
class NotificationTarget {
public:
  void Set(HWND hwnd) { hwnd_.store(hwnd); }
  void Post() const;

private:
  std::atomic<HWND> hwnd_{nullptr};
};

class DeviceEvents {
public:
  virtual ~DeviceEvents() = default;
  // False, with the reason in `error`, when the source cannot listen.
  [[nodiscard]] virtual bool Start(NotificationTarget& target, std::string* error) = 0;
  virtual void Stop() = 0;
};

// Arrivals and removals of hidraw interfaces.
class UdevDeviceEvents final : public DeviceEvents {
public:
  ~UdevDeviceEvents() override { Stop(); }
  bool Start(NotificationTarget& target, std::string* error) override;
  void Stop() override;

private:
  hid::HidrawMonitor monitor_;
  sys::FdWatcher watcher_;
};

// The simulated devices: the state file is taken again whenever another program writes it,
// and a change of a `present` key (or a planned unplug) is a notification.
class SimDeviceEvents final : public DeviceEvents {
public:
  SimDeviceEvents(sim::TxRxBackend& backend, std::string statePath)
      : backend_(backend), statePath_(std::move(statePath)) {}
  ~SimDeviceEvents() override { Stop(); }
  bool Start(NotificationTarget& target, std::string* error) override;
  void Stop() override;

private:
  sim::TxRxBackend& backend_;
  std::string statePath_;
  sys::FileWatcher watcher_;
};

}  // namespace app
