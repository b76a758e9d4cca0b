#pragma once
// Arrival and removal of hidraw interfaces, from a libudev monitor. The owner polls Fd()
// (or calls ReadEvent() from its loop) and turns events into device-change notifications.

#include <optional>
#include <string>

struct udev;
struct udev_monitor;

namespace hid {

struct DeviceEvent {
  enum class Kind { Arrival, Removal };
  Kind kind;
  std::string path;
};

class HidrawMonitor {
public:
  HidrawMonitor() = default;
  ~HidrawMonitor();
  HidrawMonitor(const HidrawMonitor&) = delete;
  HidrawMonitor& operator=(const HidrawMonitor&) = delete;

  // Starts listening; on failure LastError() names the failing call.
  [[nodiscard]] bool Start();
  // A descriptor that becomes readable when an event is waiting; -1 before Start().
  int Fd() const;
  // The next waiting event, or none when nothing is waiting (never blocks).
  std::optional<DeviceEvent> ReadEvent();
  const std::string& LastError() const { return error_; }

private:
  udev* context_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  std::string error_;
};

}  // namespace hid
