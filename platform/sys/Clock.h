#pragma once
// The one clock of the programs. Code with protocol waits takes a Clock& so a test can run a
// five-second sequence on a ManualClock in microseconds and check every wait it made.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace sys {

using Duration = std::chrono::nanoseconds;
using Millis = std::chrono::milliseconds;

class Clock {
public:
  virtual ~Clock() = default;
  // Time since an arbitrary fixed start; only differences mean anything.
  virtual Duration Now() const = 0;
  virtual void Sleep(Duration d) = 0;
  // How long, in real time, a wait for something else (a poll on a message queue) may block
  // so that `d` of this clock's time passes. The steady clock answers `d`.
  virtual Duration PassForWait(Duration d) { return d; }

  void SleepMs(std::int64_t ms) { Sleep(Millis(ms)); }
  std::int64_t NowMs() const { return std::chrono::duration_cast<Millis>(Now()).count(); }
};

// The real clock: std::chrono::steady_clock (CLOCK_MONOTONIC). Sleep waits for the absolute
// instant now + d, so a sleep cut short by a signal resumes towards the same instant.
class SteadyClock final : public Clock {
public:
  Duration Now() const override;
  void Sleep(Duration d) override;
};

// The process-wide steady clock, for real runs.
Clock& RealClock();

// Threads that keep time (macro playback, the mouse's protocol waits) call UsePreciseTiming()
// once. It sets the calling thread's timer slack, how late the kernel may end its sleeps to
// group wake-ups (50 us by default), to kPreciseTimerSlack; and it asks the scheduler for a
// short time slice, kPreciseTimeSlice, which a kernel with the EEVDF scheduler (6.12 and
// later) uses to run the thread soon after it wakes while other programs keep the processors
// busy (older kernels ignore it). Neither needs privileges. False when either is refused; the
// thread then only keeps time less precisely.
inline constexpr std::chrono::nanoseconds kPreciseTimerSlack{1000};
inline constexpr std::chrono::nanoseconds kPreciseTimeSlice{100'000};
bool UsePreciseTiming();

// A clock that only moves when told: Sleep() advances it at once and records the wait.
// Safe to share between threads; an optional hook runs after every sleep (a test uses it to
// set an abort flag or unplug a device at a chosen moment).
class ManualClock final : public Clock {
public:
  Duration Now() const override;
  void Sleep(Duration d) override;
  // Nothing moves this clock while a waiter blocks, so the wait's time passes at once (as a
  // Sleep, recorded) and the waiter only looks at what is already there.
  Duration PassForWait(Duration d) override;

  void Advance(Duration d);
  // Every wait so far, in order, in milliseconds (rounded down).
  std::vector<std::int64_t> SleepsMs() const;
  std::int64_t TotalSleptMs() const;
  void ClearSleeps();
  void SetSleepHook(std::function<void(Duration total)> hook);

private:
  mutable std::mutex mutex_;
  Duration now_{0};
  Duration slept_{0};
  std::vector<Duration> sleeps_;
  std::function<void(Duration)> hook_;
};

}  // namespace sys
