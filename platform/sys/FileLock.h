#pragma once
// An exclusive advisory lock on a lock file (flock), held for the life of the object. Programs
// that read-modify-write a shared file take it around the whole cycle, so two programs saving
// at the same time do not lose each other's changes.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace sys {

class FileLock {
public:
  // How long Acquire waits for a lock that another holds. A writer holds it for one
  // read-modify-write of a small file; one that keeps it longer is stuck or hostile, and the
  // caller goes on without its write rather than wait (and stop answering) for ever.
  static constexpr std::chrono::milliseconds kWait{2000};

  // Opens or creates `lockFile` (mode 0600; made by root in a folder of another user, it
  // goes to that user) and waits up to `wait` until the lock is ours. Nothing, with the
  // reason in `problem` when given, when the file cannot be opened or the wait ran out.
  // The wait is the kernel's blocking one, cut short by a timer, so writers that come and go
  // meanwhile do not starve it as polling would.
  static std::optional<FileLock> Acquire(const std::filesystem::path& lockFile, std::string* problem = nullptr,
                                         std::chrono::milliseconds wait = kWait);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

private:
  explicit FileLock(int fd) : fd_(fd) {}
  void Release();

  int fd_ = -1;
};

}  // namespace sys
