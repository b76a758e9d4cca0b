#include "platform/sys/Clock.h"

#include <thread>

namespace sys {

Duration SteadyClock::Now() const {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyClock::Sleep(Duration d) {
  if (d > Duration::zero()) {
    std::this_thread::sleep_for(d);
  }
}

Clock& RealClock() {
  static SteadyClock clock;
  return clock;
}

Duration ManualClock::Now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualClock::Sleep(Duration d) {
  std::function<void(Duration)> hook;
  Duration total;
  {
    std::lock_guard lock(mutex_);
    if (d < Duration::zero()) {
      d = Duration::zero();
    }
    now_ += d;
    slept_ += d;
    sleeps_.push_back(d);
    hook = hook_;
    total = slept_;
  }
  // The hook runs unlocked so it may read the clock or sleep itself.
  if (hook) {
    hook(total);
  }
}

Duration ManualClock::PassForWait(Duration d) {
  Sleep(d);
  return Duration::zero();
}

void ManualClock::Advance(Duration d) {
  std::lock_guard lock(mutex_);
  now_ += d;
}

std::vector<std::int64_t> ManualClock::SleepsMs() const {
  std::lock_guard lock(mutex_);
  std::vector<std::int64_t> out;
  out.reserve(sleeps_.size());
  for (Duration d : sleeps_) {
    out.push_back(std::chrono::duration_cast<Millis>(d).count());
  }
  return out;
}

std::int64_t ManualClock::TotalSleptMs() const {
  std::lock_guard lock(mutex_);
  return std::chrono::duration_cast<Millis>(slept_).count();
}

void ManualClock::ClearSleeps() {
  std::lock_guard lock(mutex_);
  sleeps_.clear();
  slept_ = Duration::zero();
}

void ManualClock::SetSleepHook(std::function<void(Duration)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

}  // namespace sys
