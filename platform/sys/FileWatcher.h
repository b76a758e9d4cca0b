#pragma once
// Calls back when a file is written, replaced, created or removed, seen through inotify on
// its folder (so a file replaced by a rename is followed too). The callback runs on the
// watcher's own thread; nothing wakes that thread while the folder is quiet.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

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
  void Loop(std::string name);

  int inotify_ = -1;
  int wake_ = -1;  // an eventfd that ends the loop
  std::function<void()> changed_;
  std::thread thread_;
  std::string error_;
};

}  // namespace sys
