#pragma once
// A thread that sleeps in poll() on one descriptor and calls back each time it is readable,
// until Stop(). The callback drains the descriptor; nothing runs while it is quiet. A
// descriptor whose other end hung up (a socket's peer that ended) is called back once more,
// for what was sent before, and then no longer watched.

#include <functional>
#include <string>
#include <thread>

namespace sys {

class FdWatcher {
public:
  FdWatcher() = default;
  ~FdWatcher();
  FdWatcher(const FdWatcher&) = delete;
  FdWatcher& operator=(const FdWatcher&) = delete;

  // False (with the failing call in LastError) when the wake-up descriptor cannot be made.
  [[nodiscard]] bool Start(int fd, std::function<void()> readable);
  // Ends the thread; `fd` stays open, it is the caller's.
  void Stop();
  const std::string& LastError() const { return error_; }

private:
  int wake_ = -1;  // an eventfd that ends the loop
  std::thread thread_;
  std::string error_;
};

}  // namespace sys
