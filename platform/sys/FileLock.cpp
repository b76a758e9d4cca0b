#include "platform/sys/FileLock.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/sys/AtomicFile.h"

namespace sys {

namespace {

// The signal that ends a wait that ran out. Its handler does nothing; it is installed without
// SA_RESTART, so the interrupted flock returns EINTR. Only the waiting thread receives it.
int WakeSignal() { return SIGRTMIN + 7; }

void InstallWakeHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    (void)::sigaction(WakeSignal(), &action, nullptr);  // cannot fail for a valid signal
  });
}

// A one-shot timer that signals the calling thread when the wait is over. The thread takes
// the signal meanwhile even if it blocks signals otherwise.
class WaitTimer {
public:
  explicit WaitTimer(std::chrono::milliseconds wait) {
    InstallWakeHandler();
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, WakeSignal());
    (void)::pthread_sigmask(SIG_UNBLOCK, &wake, &saved_);  // cannot fail with a valid how
    struct sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = WakeSignal();
    event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return;
    armed_ = true;
    struct itimerspec when {};
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    when.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    when.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    (void)::timer_settime(timer_, 0, &when, nullptr);  // cannot fail for a timer just made
  }
  ~WaitTimer() {
    if (armed_) ::timer_delete(timer_);
    (void)::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);  // cannot fail with a valid how
  }
  WaitTimer(const WaitTimer&) = delete;
  WaitTimer& operator=(const WaitTimer&) = delete;
  bool Armed() const { return armed_; }

private:
  sigset_t saved_;
  timer_t timer_{};
  bool armed_ = false;
};

}  // namespace

std::optional<FileLock> FileLock::Acquire(const std::filesystem::path& lockFile, std::string* problem,
                                          std::chrono::milliseconds wait) {
  const auto fail = [&](const std::string& why) {
    if (problem) *problem = lockFile.string() + ": " + why;
    return std::nullopt;
  };
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(std::string("open: ") + std::strerror(errno));
  AdoptFolderOwner(fd, lockFile.parent_path());
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FileLock(fd);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  const WaitTimer timer(wait);
  while (::flock(fd, timer.Armed() ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    const bool retry = err == EINTR || err == EWOULDBLOCK;
    if (!retry || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return fail(retry ? "held by another program for over " + std::to_string(wait.count()) + " ms"
                        : std::string("flock: ") + std::strerror(err));
    }
    // Without a timer (none could be made) the wait polls.
    if (!timer.Armed()) ::usleep(1000);
  }
  return FileLock(fd);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the last descriptor drops the flock
  fd_ = -1;
}

}  // namespace sys
