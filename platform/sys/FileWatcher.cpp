/*
 * Turns inotify events in a folder into callbacks about one file name. Start opens a non-blocking
 * descriptor, watches the parent folder and gives the descriptor to watcher_, whose callback runs
 * Drain and calls the client when an event named the file. Stop stops watcher_ before it closes
 * the descriptor that watcher_ was given.
 */
#include "platform/sys/FileWatcher.h"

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
    Stop();
    return false;
  }
  name_ = file.filename().string();
  if (!watcher_.Start(inotify_, [this, changed = std::move(changed)] {
        if (Drain() && changed) changed();
      })) {
    error_ = watcher_.LastError();
    Stop();
    return false;
  }
  return true;
}

void FileWatcher::Stop() {
  watcher_.Stop();
  if (inotify_ >= 0) ::close(inotify_);
  inotify_ = -1;
}

// Reads until nothing is waiting, so a burst of events for the file in one pass gives one
// callback.
bool FileWatcher::Drain() {
  alignas(inotify_event) char buffer[4096];
  bool ours = false;
  for (;;) {
    const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && name_ == event->name) ours = true;
      // Records vary in length: event->len counts the name's padding too.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return ours;
}

}  // namespace sys
