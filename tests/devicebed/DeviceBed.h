#pragma once
// A bed of emulated HID devices for tests of the real device paths: sysfs trees with their USB
// parents, hidraw nodes under /dev, udev events, all through umockdev. Programs started with
// Environment() (umockdev's preload library and the bed's folder) see only the bed's devices:
// libudev enumerates and monitors them, open() reaches their nodes, and the hidraw ioctls are
// answered by the test's own process, which drives the device simulators of sim/ (the bed
// holds no protocol rule of its own).
//
// The bed changes the environment of the test process (UMOCKDEV_DIR); one bed at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace devicebed {

// What a node answers to the feature-report ioctls. Runs on umockdev's worker thread, one
// call at a time per bed.
class FeatureDevice {
public:
  // The ioctl's outcome: an errno, or the number of bytes the device took or gave.
  struct Reply {
    int error = 0;
    std::size_t length = 0;
  };
  virtual ~FeatureDevice() = default;
  // `report` is the whole report, byte 0 the report id.
  virtual Reply SetFeature(std::span<const std::uint8_t> report) = 0;
  // On entry byte 0 names the report; the answer replaces the buffer.
  virtual Reply GetFeature(std::span<std::uint8_t> report) = 0;
};

// One USB device with one HID interface and its hidraw node.
struct UsbHid {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t releaseNumber = 0;  // bcdDevice
  int interfaceNumber = 0;
  std::vector<std::uint8_t> reportDescriptor;
};

// Report descriptors of the bed's devices: one vendor collection with a feature report of
// `featureLength` bytes after its id (none when 0) and an input report of `inputLength`.
std::vector<std::uint8_t> VendorDescriptor(std::uint8_t reportId, int featureLength, int inputLength);

struct RunResult {
  int status = -1;  // exit status; -1 when the program was killed or did not end in time
  std::string out;
  std::string err;
};

class DeviceBed {
public:
  DeviceBed();
  ~DeviceBed();
  DeviceBed(const DeviceBed&) = delete;
  DeviceBed& operator=(const DeviceBed&) = delete;

  // Adds the device (an "add" event) and returns its node, /dev/hidrawN. `device` answers the
  // feature ioctls; null: every feature ioctl fails with EPIPE, as a device that stalls them.
  std::string Add(const UsbHid& usb, std::shared_ptr<FeatureDevice> device);
  // Adds the devices of a recording (umockdev-record's description of their sysfs trees) and
  // answers the feature ioctls of `node`, one of them, with `device`.
  void AddRecorded(const std::string& description, const std::string& node, std::shared_ptr<FeatureDevice> device);
  // Removes the device's sysfs tree and node ("remove" events).
  void Unplug(const std::string& node);
  // Plugs an unplugged device in again and returns its new node (umockdev cannot make a node
  // twice; the kernel, too, may give a device back under another number).
  std::string Replug(const std::string& node);
  // Removes the node from /dev but leaves the device in sysfs: a device that goes between a
  // program's enumeration and its open.
  void RemoveNodeFile(const std::string& node);
  // Takes the programs' access to the node away: open() fails with EACCES, as for a seated
  // user without the udev rule. A test process running as root runs the programs as the
  // unprivileged user "nobody" from then on, since root opens any node.
  void DenyAccess(const std::string& node);
  // Writes one input report for a program's read() of the node. The node is a terminal, which,
  // unlike hidraw, runs reports together that wait side by side: send the next one only after
  // the program has shown that it read this one.
  void SendInput(const std::string& node, std::span<const std::uint8_t> report);

  // The environment that puts a program on the bed.
  std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const;
  // Runs `argv` on the bed and waits for it (up to `timeoutMs`, then kills it).
  RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
                int timeoutMs = 60000) const;

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace devicebed
