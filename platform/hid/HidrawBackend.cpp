/*
 * Finds hidraw nodes through libudev and exchanges feature reports with an opened node through
 * ioctls. Enumerate reads attributes from sysfs without opening any node, so it also lists
 * interfaces this user may not open. Open turns a path into a HidrawDevice, which owns the
 * descriptor until it is destroyed. Failures of Open come back in its result, those of a device's
 * calls through LastError().
 */
#include "platform/hid/HidrawBackend.h"

#include "platform/hid/ReportDescriptor.h"
#include "platform/sys/AtomicFile.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace hid {
namespace {

std::string SysCallError(const char* call, int err) { return std::string(call) + ": " + std::strerror(err); }

// Parses a sysfs attribute written in hex without a prefix: "0110" gives 0x0110, which is 272. A
// missing attribute, text without leading digits or a value above 16 bits gives nullopt, so the
// caller can tell it from a real 0.
std::optional<std::uint16_t> HexAttribute(udev_device* dev, const char* name) {
  const char* text = udev_device_get_sysattr_value(dev, name);
  if (!text) return std::nullopt;
  char* end = nullptr;
  // strtoul reports overflow only by setting errno, so an older value has to be cleared first.
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 16);
  if (errno != 0 || end == text || value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// HID_ID of a hid device: "BUS:VENDOR:PRODUCT" in hex.
bool ParseHidId(const char* text, std::uint16_t& vendor, std::uint16_t& product) {
  unsigned bus = 0, v = 0, p = 0;
  // The ids may be padded to eight digits, as in "0005:00001234:00005678", so they are read as
  // unsigned and range-checked before narrowing. The outputs are written only once everything has
  // passed.
  if (!text || std::sscanf(text, "%x:%x:%x", &bus, &v, &p) != 3 || v > 0xFFFF || p > 0xFFFF) return false;
  vendor = static_cast<std::uint16_t>(v);
  product = static_cast<std::uint16_t>(p);
  return true;
}

// Works from the hid parent's report descriptor in sysfs. Returns 0 when it cannot be read, which
// a caller cannot tell from an interface without feature reports.
std::uint16_t FeatureLengthOf(udev_device* hidDevice) {
  const char* syspath = udev_device_get_syspath(hidDevice);
  if (!syspath) return 0;
  // HID report descriptors are at most 4096 bytes (HID_MAX_DESCRIPTOR_SIZE).
  const sys::FileContent descriptor = sys::ReadFileLimited(std::string(syspath) + "/report_descriptor", 4096);
  if (descriptor.status != sys::FileStatus::kRead) return 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(descriptor.data.data());
  return ParseReportLengths({bytes, descriptor.data.size()}).feature;
}

class HidrawDevice final : public Device {
public:
  explicit HidrawDevice(int fd) : fd_(fd) {}
  ~HidrawDevice() override { ::close(fd_); }
  // A copy would close the same descriptor a second time, perhaps after the number had been
  // reused.
  HidrawDevice(const HidrawDevice&) = delete;
  HidrawDevice& operator=(const HidrawDevice&) = delete;

  bool SetFeature(std::span<const std::uint8_t> report) override {
    // The ioctl takes a writable buffer while the caller's report is const, so a copy is sent. The
    // report's length is encoded in the request number itself.
    std::vector<std::uint8_t> buffer(report.begin(), report.end());
    const int rc = ::ioctl(fd_, HIDIOCSFEATURE(buffer.size()), buffer.data());
    if (rc < 0) {
      error_ = SysCallError("ioctl(HIDIOCSFEATURE)", errno);
      return false;
    }
    return true;
  }

  bool GetFeature(std::span<std::uint8_t> report) override {
    const int rc = ::ioctl(fd_, HIDIOCGFEATURE(report.size()), report.data());
    if (rc < 0) {
      error_ = SysCallError("ioctl(HIDIOCGFEATURE)", errno);
      return false;
    }
    // A short reply leaves the request's own bytes behind it in the buffer, which would pass
    // for an answer (an echo check included); it is a failed read.
    if (static_cast<std::size_t>(rc) < report.size()) {
      error_ = "ioctl(HIDIOCGFEATURE): " + std::to_string(rc) + " of " + std::to_string(report.size()) + " bytes";
      return false;
    }
    return true;
  }

  const std::string& LastError() const override { return error_; }

  bool TryLock() override {
    // The lock belongs to this open of the node, so a second open conflicts even within the same
    // process. LOCK_NB makes flock fail at once instead of waiting.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    error_ = SysCallError("flock", errno);
    return false;
  }
  void Unlock() override { (void)::flock(fd_, LOCK_UN); }  // closing the node unlocks it anyway

private:
  int fd_;
  // Not cleared by a successful call, so it is meaningful only right after a failure.
  std::string error_;
};

}  // namespace

std::vector<InterfaceInfo> HidrawBackend::Enumerate() {
  std::vector<InterfaceInfo> found;
  udev* context = udev_new();
  if (!context) return found;
  udev_enumerate* enumeration = udev_enumerate_new(context);
  // A failure in any of these steps leads to an empty list, the same as having no devices.
  if (enumeration && udev_enumerate_add_match_subsystem(enumeration, "hidraw") >= 0 &&
      udev_enumerate_scan_devices(enumeration) >= 0) {
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration)) {
      udev_device* raw = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
      // A device can vanish between the scan and this lookup; it is skipped and the rest are still
      // listed.
      if (!raw) continue;
      // The parents belong to `raw` and go with it.
      udev_device* hidParent = udev_device_get_parent_with_subsystem_devtype(raw, "hid", nullptr);
      udev_device* usbParent = udev_device_get_parent_with_subsystem_devtype(raw, "usb", "usb_device");
      const char* node = udev_device_get_devnode(raw);
      if (node && hidParent && usbParent) {
        auto vendor = HexAttribute(usbParent, "idVendor");
        auto product = HexAttribute(usbParent, "idProduct");
        auto release = HexAttribute(usbParent, "bcdDevice");
        // All three are required, because a 0 in place of an unreadable one would look like a real
        // value.
        if (vendor && product && release) {
          InterfaceInfo info{node, *vendor, *product, *release, FeatureLengthOf(hidParent)};
          udev_device* usbInterface = udev_device_get_parent_with_subsystem_devtype(raw, "usb", "usb_interface");
          // The interface number is optional: without it the entry is kept and the number stays
          // -1.
          if (auto number = usbInterface ? HexAttribute(usbInterface, "bInterfaceNumber") : std::nullopt) {
            info.interfaceNumber = *number;
          }
          found.push_back(std::move(info));
        }
      } else if (node && hidParent) {
        // Not on USB (Bluetooth, I2C): the hid device names vendor and product; no release.
        InterfaceInfo info{node};
        if (ParseHidId(udev_device_get_property_value(hidParent, "HID_ID"), info.vendorId, info.productId)) {
          info.featureReportLength = FeatureLengthOf(hidParent);
          found.push_back(std::move(info));
        }
      }
      // Frees the node string and the parents too, so everything kept must have been copied into
      // `info` by now.
      udev_device_unref(raw);
    }
  }
  if (enumeration) udev_enumerate_unref(enumeration);
  udev_unref(context);
  return found;
}

OpenResult HidrawBackend::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because later calls may overwrite errno before the message is built.
    const int err = errno;
    OpenError kind = OpenError::Other;
    if (err == EACCES || err == EPERM) kind = OpenError::PermissionDenied;
    // ENODEV and ENXIO mean that the node exists but no device answers behind it, which for a
    // caller is the same as a missing node.
    if (err == ENOENT || err == ENODEV || err == ENXIO) kind = OpenError::NotFound;
    return {nullptr, kind, SysCallError("open", err) + " (" + path + ")"};
  }
  return {std::make_unique<HidrawDevice>(fd), OpenError::None, {}};
}

}  // namespace hid
