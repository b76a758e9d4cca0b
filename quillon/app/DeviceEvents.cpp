#include "quillon/app/DeviceEvents.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ui/Wnd.h"
#include "sim/TxRxBackend.h"

namespace app {

void NotificationTarget::Post() const {
  if (HWND h = hwnd_.load()) (void)::PostMessage(h, WM_DEVICECHANGE, kDeviceNodesChanged, 0);
}

bool UdevDeviceEvents::Start(NotificationTarget& target, std::string* error) {
  if (!monitor_.Start()) {
    if (error) *error = monitor_.LastError();
    return false;
  }
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0) {
    if (error) *error = std::string("eventfd: ") + std::strerror(errno);
    return false;
  }
  thread_ = std::thread([this, &target] {
    for (;;) {
      pollfd fds[2] = {{monitor_.Fd(), POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      while (monitor_.ReadEvent()) target.Post();
    }
  });
  return true;
}

void UdevDeviceEvents::Stop() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    thread_.join();
  }
  if (wake_ >= 0) ::close(wake_);
  wake_ = -1;
}

bool SimDeviceEvents::Start(NotificationTarget& target, std::string* error) {
  backend_.SetPresenceListener([&target] { target.Post(); });
  if (!watcher_.Start(statePath_, [this] { (void)backend_.ReloadFromFile(); })) {
    if (error) *error = watcher_.LastError();
    return false;
  }
  return true;
}

void SimDeviceEvents::Stop() {
  watcher_.Stop();
  backend_.SetPresenceListener(nullptr);
}

}  // namespace app
