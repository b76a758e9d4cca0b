/*
 * Supplies a real clock on the monotonic system clock and a manual one that moves only when a
 * caller sleeps on it or advances it. The manual clock keeps its time, its list of sleeps and
 * their total under one mutex, so its readers see them in step. Thread timing is tuned separately,
 * for the calling thread only.
 */
#include "platform/sys/Clock.h"

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace sys {

Duration SteadyClock::Now() const {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

// At 5.7 s, a sleep of 1.6 s adds 1 s and 0.6 s, giving 6 s and 1.3 s of nanoseconds, which
// carries to 7.3 s. One carry is enough, since both nanosecond parts are below a second.
void SteadyClock::Sleep(Duration d) {
  if (d <= Duration::zero()) return;
  constexpr long kNanosPerSecond = 1'000'000'000;
  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(d.count() / kNanosPerSecond);
  deadline.tv_nsec += static_cast<long>(d.count() % kNanosPerSecond);
  if (deadline.tv_nsec >= kNanosPerSecond) {
    deadline.tv_nsec -= kNanosPerSecond;
    ++deadline.tv_sec;
  }
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {}
}

namespace {

// The kernel's struct sched_attr (sched_setattr(2)); the C library has no wrapper.
struct SchedAttr {
  std::uint32_t size;
  std::uint32_t policy;
  std::uint64_t flags;
  std::int32_t nice;
  std::uint32_t priority;
  std::uint64_t runtime;  // for SCHED_OTHER: the requested time slice in ns
  std::uint64_t deadline;
  std::uint64_t period;
};

}  // namespace

// Both requests are made even if the first is refused, as each helps on its own.
bool UsePreciseTiming() {
  const bool slack = ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(kPreciseTimerSlack.count()), 0, 0, 0) == 0;
  SchedAttr attr{};
  attr.size = sizeof attr;
  attr.policy = SCHED_OTHER;
  // sched_setattr sets the nice value too, so the current one is passed back to keep it unchanged.
  attr.nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  attr.runtime = static_cast<std::uint64_t>(kPreciseTimeSlice.count());
  const bool slice = ::syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
  return slack && slice;
}

Clock& RealClock() {
  static SteadyClock clock;
  return clock;
}

Duration ManualClock::Now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

// A negative wait is recorded as zero, so the clock never runs backwards here. The hook and total
// are copied under the lock, so replacing the hook meanwhile does not disturb this call.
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

// Unlike Sleep, this leaves no record and runs no hook.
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
