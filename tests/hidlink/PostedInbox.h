#pragma once
// What libhidlink.so posts, collected for a test: the message numbers the monitor registers,
// a poster to register, and the inbox it fills in order (the poster runs on the library's
// monitor thread).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <vector>

namespace hidlink_test {

constexpr std::uintptr_t kWindow = 0xABC;
constexpr std::uint32_t kEventMessage = 1325;
constexpr std::uint32_t kPresenceMessage = 1326;

struct Posted {
  std::uintptr_t window;
  std::uint32_t message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
  bool operator==(const Posted&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Posted& p) {
  return os << '(' << p.window << ", " << p.message << ", 0x" << std::hex << p.wParam << ", 0x" << p.lParam << std::dec
            << ')';
}

// What the library posted, in order; the poster runs on the library's monitor thread.
class Inbox {
public:
  void Add(const Posted& p) {
    std::lock_guard lock(mutex_);
    posted_.push_back(p);
    cv_.notify_all();
  }
  // Waits until `count` messages are there (a bound, not a timing check) and returns them.
  std::vector<Posted> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::seconds(10), [&] { return posted_.size() >= count; });
    return posted_;
  }
  std::vector<Posted> Now() {
    std::lock_guard lock(mutex_);
    return posted_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    posted_.clear();
  }

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Posted> posted_;
};

inline Inbox& TheInbox() {
  static Inbox inbox;
  return inbox;
}

inline void Post(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  TheInbox().Add({window, message, wParam, lParam});
}

inline Posted Presence(bool connected) { return {kWindow, kPresenceMessage, connected ? 1u : 0u, 0}; }
inline Posted Event(std::uintptr_t eventClass, std::intptr_t value) { return {kWindow, kEventMessage, eventClass, value}; }

}  // namespace hidlink_test
