/*
 * Reaches the real mouse through two separate handles on its hidraw node: one for feature
 * exchanges, guarded by deviceMutex_, and one that the monitor thread opens for itself to read
 * input reports. That thread waits in poll for a stop signal, for devices coming and going, and
 * for reports, and passes what it learns to the sink. StartMonitor sets up all that the thread
 * uses before creating it, and StopMonitor joins it before taking that away. When the mouse is
 * removed, the thread closes the exchange handle too.
 */
#include "hidlink/HidrawBackend.h"

#include "hidlink/BridgeTrace.h"
#include "platform/hid/HidrawBackend.h"
#include "wire/FiveProfileIdentity.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace hidlink {

namespace {

// An input report of the mouse fits; a longer one is cut, and its event is in its first bytes.
constexpr std::size_t kInputBufferLength = 64;
static_assert(kInputBufferLength >= wire::five::kEventReportLength);

std::string Errno(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

bool IsFiveProfileMouse(const hid::InterfaceInfo& info) {
  return wire::five::IsFiveProfileInterface(info.vendorId, info.productId, info.featureReportLength);
}

int OpenEventNode(const std::string& node) {
  // Non-blocking, so a read with nothing to fetch returns EAGAIN instead of holding the monitor
  // thread where the stop signal cannot reach it.
  const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // A refused permission is the device open's to say, with the rule that gives access.
  if (fd < 0 && errno != EACCES && errno != EPERM) trace.Diagnostic(Errno("open") + " (" + node + ")");
  return fd;
}

}  // namespace

HidrawBackend::HidrawBackend()
    : override_([] {
        const char* v = std::getenv("HIDLINK_HIDRAW");
        return std::string(v ? v : "");
      }()) {}

HidrawBackend::~HidrawBackend() {
  StopMonitor();
  CloseDevice();
}

// An override is taken as it stands, without an identity check, but only while its path exists.
// Otherwise the first matching interface wins; an empty result means no mouse.
std::string HidrawBackend::FindMouse() const {
  if (!override_.empty()) {
    return ::access(override_.c_str(), F_OK) == 0 ? override_ : std::string{};
  }
  for (const hid::InterfaceInfo& info : hid::HidrawBackend().Enumerate()) {
    if (IsFiveProfileMouse(info)) return info.path;
  }
  return {};
}

bool HidrawBackend::IsMouseNode(const std::string& node) const {
  if (!override_.empty()) return node == override_;
  for (const hid::InterfaceInfo& info : hid::HidrawBackend().Enumerate()) {
    if (info.path == node) return IsFiveProfileMouse(info);
  }
  return false;
}

bool HidrawBackend::OpenDevice() {
  const std::string node = FindMouse();
  std::lock_guard lock(deviceMutex_);
  // The old handle goes first, so a failed open leaves no device, and the denied node describes
  // this attempt only.
  device_.reset();
  deniedNode_.clear();
  if (node.empty()) return false;
  hid::OpenResult opened = hid::HidrawBackend().Open(node);
  if (!opened.device) {
    ReportOpenFailure(node, opened);
    return false;
  }
  // A success rearms the permission message, so a later refusal is reported again.
  deniedSaid_.clear();
  device_ = std::move(opened.device);
  return true;
}

std::string HidrawBackend::DeniedNode() {
  std::lock_guard lock(deviceMutex_);
  return deniedNode_;
}

// The caller holds deviceMutex_, which guards the denied node that is set here.
void HidrawBackend::ReportOpenFailure(const std::string& node, const hid::OpenResult& opened) {
  if (opened.error != hid::OpenError::PermissionDenied) {
    trace.Diagnostic(opened.message);
    return;
  }
  deniedNode_ = node;
  // The usual case of a missing udev rule: said once, not at every open the monitor tries.
  if (opened.message == deniedSaid_) return;
  deniedSaid_ = opened.message;
  trace.Diagnostic("no permission to open the mouse (" + opened.message +
                   "); install packaging/70-brennic.rules into /etc/udev/rules.d and plug the mouse in again");
}

void HidrawBackend::CloseDevice() {
  std::lock_guard lock(deviceMutex_);
  device_.reset();
}

bool HidrawBackend::SetFeature(std::span<const std::uint8_t> report) {
  // Held for the whole exchange: a close from the monitor thread waits until the device is no
  // longer in use, and LastError belongs to this exchange.
  std::lock_guard lock(deviceMutex_);
  if (!device_) return false;
  const bool ok = device_->SetFeature(report);
  if (!ok) trace.Diagnostic(device_->LastError());
  TraceExchange("hidraw set", report, ok);
  return ok;
}

bool HidrawBackend::GetFeature(std::span<std::uint8_t> report) {
  std::lock_guard lock(deviceMutex_);
  if (!device_) return false;
  // A reply shorter than the report fails here too (see hid::Device).
  const bool ok = device_->GetFeature(report);
  if (!ok) trace.Diagnostic(device_->LastError());
  TraceExchange("hidraw get", report, ok);
  return ok;
}

bool HidrawBackend::StartMonitor(NoticeSink sink) {
  // A running monitor keeps its first sink; the new one is discarded.
  if (thread_.joinable()) return true;
  monitor_ = std::make_unique<hid::HidrawMonitor>();
  if (!monitor_->Start()) {
    trace.Diagnostic("hidraw: cannot start the device monitor: " + monitor_->LastError());
    monitor_.reset();
    return false;
  }
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd_ < 0) {
    trace.Diagnostic(Errno("eventfd"));
    monitor_.reset();
    return false;
  }
  // Set before the thread exists, as the loop may call it at once.
  sink_ = std::move(sink);
  thread_ = std::thread([this] { MonitorLoop(); });
  return true;
}

void HidrawBackend::StopMonitor() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    // Makes the eventfd readable, which wakes the poll that has no timeout. The descriptor and the
    // monitor may go only after the join, since the loop uses both.
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    thread_.join();
  }
  if (stopFd_ >= 0) ::close(stopFd_);
  stopFd_ = -1;
  monitor_.reset();
  sink_ = nullptr;
}

void HidrawBackend::MonitorLoop() {
  // The monitor reads events on a node of its own, so exchanges never wait for it.
  std::string node = FindMouse();
  // The device monitor is already running at this point, so a mouse plugged in around now is found
  // here or announced by an arrival. One that is found here gives no Connected notice.
  int eventFd = node.empty() ? -1 : OpenEventNode(node);
  const auto dropNode = [&] {
    if (eventFd >= 0) ::close(eventFd);
    eventFd = -1;
    node.clear();
  };
  for (;;) {
    pollfd fds[3] = {{stopFd_, POLLIN, 0}, {monitor_->Fd(), POLLIN, 0}, {eventFd, POLLIN, 0}};
    // Without an open event node only the first two entries are polled, and the third keeps
    // revents 0.
    if (::poll(fds, eventFd >= 0 ? 3 : 2, -1) < 0) {
      if (errno == EINTR) continue;
      trace.Diagnostic(Errno("poll") + "; monitor stopped");
      break;
    }
    // Checked first, so a stop wins over pending events.
    if (fds[0].revents != 0) break;
    if (fds[1].revents & POLLIN) {
      while (std::optional<hid::DeviceEvent> event = monitor_->ReadEvent()) {
        // Once a node is held, further arrivals are ignored, including one for the same mouse.
        if (event->kind == hid::DeviceEvent::Kind::Arrival && node.empty() && IsMouseNode(event->path)) {
          node = event->path;
          // If this fails, node stays set: no reports are read, but the removal is still matched
          // and announced.
          eventFd = OpenEventNode(node);
          sink_({Notice::Kind::Connected});
        } else if (event->kind == hid::DeviceEvent::Kind::Removal && !node.empty() && event->path == node) {
          dropNode();
          CloseDevice();  // the handle dies with the device
          sink_({Notice::Kind::Removed});
        }
      }
    }
    // The events above may have replaced eventFd since the poll, so revents can belong to the old
    // node; the non-blocking read then finds nothing and does no harm.
    if (eventFd >= 0 && fds[2].revents != 0) {
      std::uint8_t report[kInputBufferLength];
      const ssize_t n = ::read(eventFd, report, sizeof report);
      if (n > 0) {
        if (auto notice = NoticeOfInputReport("hidraw", {report, static_cast<std::size_t>(n)})) sink_(*notice);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // Gone; the removal reports it. Stop polling the dead node meanwhile.
        ::close(eventFd);
        // Only the descriptor is forgotten; node must stay, or the removal would not match and no
        // Removed notice would follow.
        eventFd = -1;
      }
    }
  }
  if (eventFd >= 0) ::close(eventFd);
}

}  // namespace hidlink
