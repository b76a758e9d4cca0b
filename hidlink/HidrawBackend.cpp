#include "hidlink/HidrawBackend.h"

#include "hidlink/Diagnostics.h"
#include "hidlink/ReportDescriptor.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace hidlink {

namespace {

constexpr std::uint16_t kWirelessMouseProduct = 0x0B61;
constexpr std::uint16_t kReceiverProduct = 0x0B62;
constexpr std::size_t kEventReportLength = 5;
constexpr std::size_t kMaxDescriptor = 4096;

std::string Errno(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

// HID_ID of the hid parent: "BUS:VENDOR:PRODUCT" in hex.
bool ParseHidId(const char* text, unsigned& vendor, unsigned& product) {
  unsigned bus = 0;
  return text && std::sscanf(text, "%x:%x:%x", &bus, &vendor, &product) == 3;
}

std::vector<std::uint8_t> ReadDescriptor(const char* hidSyspath) {
  std::vector<std::uint8_t> bytes;
  const std::string path = std::string(hidSyspath) + "/report_descriptor";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  bytes.resize(kMaxDescriptor);
  const ssize_t n = ::read(fd, bytes.data(), bytes.size());
  ::close(fd);
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return bytes;
}

int OpenNode(const std::string& node, int flags) {
  const int fd = ::open(node.c_str(), flags | O_CLOEXEC);
  if (fd < 0) Diagnose(Errno("open") + " (" + node + ")");
  return fd;
}

}  // namespace

std::optional<Notice> DecodeEventReport(std::span<const std::uint8_t> r) {
  if (r.size() < kEventReportLength || r[0] != kEventReportId) {
    return std::nullopt;
  }
  Notice n;
  n.kind = Notice::Kind::Event;
  n.eventClass = static_cast<std::uint16_t>(r[1] | r[2] << 8);
  n.eventValue = static_cast<std::uint16_t>(r[3] | r[4] << 8);
  return n;
}

HidrawBackend::HidrawBackend()
    : override_([] {
        const char* v = std::getenv("HIDLINK_HIDRAW");
        return std::string(v ? v : "");
      }()) {
  udev_ = udev_new();
  if (!udev_) Diagnose("hidraw: udev_new failed");
}

HidrawBackend::~HidrawBackend() {
  StopMonitor();
  CloseDevice();
  if (udev_) udev_unref(udev_);
}

bool HidrawBackend::IsMouse(udev_device* hidraw) const {
  udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
  unsigned vendor = 0, product = 0;
  if (!hid || !ParseHidId(udev_device_get_property_value(hid, "HID_ID"), vendor, product)) {
    return false;
  }
  if (vendor != kMouseVendor || product == kWirelessMouseProduct || product == kReceiverProduct) {
    return false;
  }
  return DeclaresFeatureReports(ReadDescriptor(udev_device_get_syspath(hid)));
}

std::string HidrawBackend::FindMouse() const {
  if (!override_.empty()) {
    return ::access(override_.c_str(), F_OK) == 0 ? override_ : std::string{};
  }
  if (!udev_) return {};
  std::string found;
  udev_enumerate* e = udev_enumerate_new(udev_);
  if (!e) return {};
  udev_enumerate_add_match_subsystem(e, "hidraw");
  udev_enumerate_scan_devices(e);
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
    udev_device* dev = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
    if (!dev) continue;
    const char* node = udev_device_get_devnode(dev);
    if (node && IsMouse(dev)) found = node;
    udev_device_unref(dev);
    if (!found.empty()) break;
  }
  udev_enumerate_unref(e);
  return found;
}

bool HidrawBackend::OpenDevice() {
  const std::string node = FindMouse();
  std::lock_guard lock(deviceMutex_);
  if (deviceFd_ >= 0) {
    ::close(deviceFd_);
    deviceFd_ = -1;
  }
  if (node.empty()) return false;
  deviceFd_ = OpenNode(node, O_RDWR);
  return deviceFd_ >= 0;
}

void HidrawBackend::CloseDevice() {
  std::lock_guard lock(deviceMutex_);
  if (deviceFd_ >= 0) {
    ::close(deviceFd_);
    deviceFd_ = -1;
  }
}

bool HidrawBackend::SetFeature(std::span<const std::uint8_t> report) {
  std::vector<std::uint8_t> copy(report.begin(), report.end());  // the ioctl takes a mutable buffer
  std::lock_guard lock(deviceMutex_);
  if (deviceFd_ < 0) return false;
  const int rc = ::ioctl(deviceFd_, HIDIOCSFEATURE(copy.size()), copy.data());
  if (rc < 0) Diagnose(Errno("ioctl(HIDIOCSFEATURE)"));
  TraceReport("hidraw set", report, rc >= 0);
  return rc >= 0;
}

bool HidrawBackend::GetFeature(std::span<std::uint8_t> report) {
  std::lock_guard lock(deviceMutex_);
  if (deviceFd_ < 0) return false;
  const int rc = ::ioctl(deviceFd_, HIDIOCGFEATURE(report.size()), report.data());
  if (rc < 0) {
    Diagnose(Errno("ioctl(HIDIOCGFEATURE)"));
    return false;
  }
  // A short reply leaves the request's bytes behind it in the buffer: a failed read.
  const bool whole = static_cast<std::size_t>(rc) >= report.size();
  if (!whole)
    Diagnose("ioctl(HIDIOCGFEATURE): " + std::to_string(rc) + " of " + std::to_string(report.size()) + " bytes");
  TraceReport("hidraw get", report, whole);
  return whole;
}

bool HidrawBackend::StartMonitor(NoticeSink sink) {
  if (thread_.joinable()) return true;
  if (!udev_) return false;
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    Diagnose("hidraw: cannot start the udev monitor");
    if (monitor_) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    return false;
  }
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd_ < 0) {
    Diagnose(Errno("eventfd"));
    udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    return false;
  }
  sink_ = std::move(sink);
  thread_ = std::thread([this] { MonitorLoop(); });
  return true;
}

void HidrawBackend::StopMonitor() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    thread_.join();
  }
  if (stopFd_ >= 0) ::close(stopFd_);
  stopFd_ = -1;
  if (monitor_) udev_monitor_unref(monitor_);
  monitor_ = nullptr;
  sink_ = nullptr;
}

void HidrawBackend::MonitorLoop() {
  // The monitor reads events on a node of its own, so exchanges never wait for it.
  std::string node = FindMouse();
  int eventFd = node.empty() ? -1 : OpenNode(node, O_RDONLY | O_NONBLOCK);
  const auto dropNode = [&] {
    if (eventFd >= 0) ::close(eventFd);
    eventFd = -1;
    node.clear();
  };
  for (;;) {
    pollfd fds[3] = {{stopFd_, POLLIN, 0}, {udev_monitor_get_fd(monitor_), POLLIN, 0}, {eventFd, POLLIN, 0}};
    if (::poll(fds, eventFd >= 0 ? 3 : 2, -1) < 0) {
      if (errno == EINTR) continue;
      Diagnose(Errno("poll") + "; monitor stopped");
      break;
    }
    if (fds[0].revents != 0) break;
    if (fds[1].revents & POLLIN) {
      udev_device* dev = udev_monitor_receive_device(monitor_);
      if (dev) {
        const char* action = udev_device_get_action(dev);
        const char* devnode = udev_device_get_devnode(dev);
        const std::string_view act = action ? action : "";
        if (act == "add" && node.empty() && devnode && (override_.empty() ? IsMouse(dev) : override_ == devnode)) {
          node = devnode;
          eventFd = OpenNode(node, O_RDONLY | O_NONBLOCK);
          sink_({Notice::Kind::Connected});
        } else if (act == "remove" && !node.empty() && devnode && node == devnode) {
          dropNode();
          CloseDevice();  // the handle dies with the device
          sink_({Notice::Kind::Removed});
        }
        udev_device_unref(dev);
      }
    }
    if (eventFd >= 0 && fds[2].revents != 0) {
      std::uint8_t report[64];
      const ssize_t n = ::read(eventFd, report, sizeof report);
      if (n > 0) {
        if (auto notice = DecodeEventReport({report, static_cast<std::size_t>(n)})) sink_(*notice);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // Gone; the udev removal reports it. Stop polling the dead node meanwhile.
        ::close(eventFd);
        eventFd = -1;
      }
    }
  }
  if (eventFd >= 0) ::close(eventFd);
}

}  // namespace hidlink
