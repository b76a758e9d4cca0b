#include "platform/sys/FdWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace sys {

FdWatcher::~FdWatcher() { Stop(); }

bool FdWatcher::Start(int fd, std::function<void()> readable) {
  Stop();
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0) {
    error_ = std::string("eventfd: ") + std::strerror(errno);
    return false;
  }
  thread_ = std::thread([this, fd, readable = std::move(readable)] {
    for (;;) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      if (fds[0].revents & (POLLERR | POLLNVAL)) return;
      readable();
      // The other end hung up: what it sent before has just been read, nothing more comes.
      if (fds[0].revents & POLLHUP) return;
    }
  });
  return true;
}

void FdWatcher::Stop() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);  // a full counter wakes the thread as well
    thread_.join();
  }
  // Closed only after the join, because the thread polls it until it ends.
  if (wake_ >= 0) ::close(wake_);
  wake_ = -1;
}

}  // namespace sys
