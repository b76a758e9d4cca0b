#pragma once
// An exclusive advisory lock on a lock file (flock), held for the life of the object. Programs
// that read-modify-write a shared file take it around the whole cycle, so two programs saving
// at the same time do not lose each other's changes.

#include <filesystem>
#include <optional>

namespace sys {

class FileLock {
public:
  // Opens or creates `lockFile` (mode 0600) and waits until the lock is ours.
  static std::optional<FileLock> Acquire(const std::filesystem::path& lockFile);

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
