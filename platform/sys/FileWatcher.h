#pragma once
// Calls back when a file is written, replaced, created or removed, seen through inotify on
// its folder (so a file replaced by a rename is followed too). The callback runs on the
// watcher's own thread; nothing wakes that thread while the folder is quiet.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/sys/FdWatcher.h"

namespace sys {

class FileWatcher {
public:
  FileWatcher() = default;
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // Starts watching `file`; false (with the failing call in LastError) when inotify refuses.
  [[nodiscard]] bool Start(const std::filesystem::path& file, std::function<void()> changed);
  void Stop();
  const std::string& LastError() const { return error_; }

private:
  // Reads the waiting events; true when one names the file.
  bool Drain();

  int inotify_ = -1;
  std::string name_;
  FdWatcher watcher_;
  std::string error_;
};

}  // namespace sys
