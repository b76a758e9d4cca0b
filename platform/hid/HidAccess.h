#pragma once
// The HID access layer: enumerate HID interfaces with their attributes, open one, and
// exchange feature reports with it. The real backend is hidraw + libudev; the simulated
// backend (sim/) serves the same interface from device models, so everything above this
// layer runs unchanged against either.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace hid {

struct InterfaceInfo {
  std::string path;  // what Open() takes: /dev/hidrawN, or a simulated name
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t releaseNumber = 0;  // bcdDevice of the USB device
  // Longest feature report in bytes, report id byte included; 0 when the interface
  // declares no feature reports.
  std::uint16_t featureReportLength = 0;
  // bInterfaceNumber of the USB interface, for a user's report; -1 off USB or unknown.
  int interfaceNumber = -1;
};

// An open interface. Buffers are the caller's; byte 0 of a report is its report id.
// A failed call leaves a text in LastError() that names the failing system call.
class Device {
public:
  virtual ~Device() = default;
  [[nodiscard]] virtual bool SetFeature(std::span<const std::uint8_t> report) = 0;
  // Reads the feature report whose id is in report[0] into the same buffer. A reply shorter
  // than the buffer is a failure.
  [[nodiscard]] virtual bool GetFeature(std::span<std::uint8_t> report) = 0;
  virtual const std::string& LastError() const = 0;

  // The advisory lock that every program driving the device takes for a whole sequence of
  // reports, so two programs never interleave theirs: an exclusive flock(2) on the hidraw
  // node (any other program may take it the same way), or on the lock file of a simulated
  // device. Never waits: false when another open of the device holds it. A device that no
  // other program can reach is always free. The lock goes with Unlock or with the device.
  [[nodiscard]] virtual bool TryLock() { return true; }
  virtual void Unlock() {}
};

enum class OpenError { None, NotFound, PermissionDenied, Other };

struct OpenResult {
  std::unique_ptr<Device> device;  // null on failure
  OpenError error = OpenError::None;
  std::string message;  // names the failing system call
};

class Backend {
public:
  virtual ~Backend() = default;
  // Every HID interface present now, in the backend's enumeration order.
  virtual std::vector<InterfaceInfo> Enumerate() = 0;
  virtual OpenResult Open(const std::string& path) = 0;
};

}  // namespace hid
