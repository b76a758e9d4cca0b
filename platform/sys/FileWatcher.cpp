#include "platform/sys/FileWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sys {

FileWatcher::~FileWatcher() { Stop(); }

bool FileWatcher::Start(const std::filesystem::path& file, std::function<void()> changed) {
  Stop();
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  inotify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (inotify_ < 0) {
    error_ = std::string("inotify_init1: ") + std::strerror(errno);
    return false;
  }
  constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM;
  if (::inotify_add_watch(inotify_, folder.c_str(), kEvents) < 0) {
    error_ = "inotify_add_watch " + folder.string() + ": " + std::strerror(errno);
    ::close(inotify_);
    inotify_ = -1;
    return false;
  }
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0) {
    error_ = std::string("eventfd: ") + std::strerror(errno);
    ::close(inotify_);
    inotify_ = -1;
    return false;
  }
  changed_ = std::move(changed);
  thread_ = std::thread([this, name = file.filename().string()] { Loop(name); });
  return true;
}

void FileWatcher::Stop() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    thread_.join();
  }
  if (inotify_ >= 0) ::close(inotify_);
  if (wake_ >= 0) ::close(wake_);
  inotify_ = wake_ = -1;
}

void FileWatcher::Loop(std::string name) {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    bool ours = false;
    for (;;) {
      const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && name == event->name) ours = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    if (ours && changed_) changed_();
  }
}

}  // namespace sys
