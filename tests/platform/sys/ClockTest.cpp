/*
 * Checks the manual clock, which moves only when told to, and the real-time behaviour of the
 * steady one. The manual clock tests compare the time reached with the recorded sleeps. The last
 * test reads scheduling settings back from the kernel, in a new thread and in the calling one.
 */
#include "platform/sys/Clock.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

TEST(ManualClock, SleepAdvancesTimeAndRecordsEachWait) {
  sys::ManualClock clock;
  clock.SleepMs(30);
  clock.SleepMs(40);
  clock.Advance(sys::Millis(5));  // time passing that nobody waited for
  // 30 + 40 + 5 = 75, while the recorded sleeps leave out the 5.
  EXPECT_EQ(clock.NowMs(), 75);
  EXPECT_EQ(clock.SleepsMs(), (std::vector<std::int64_t>{30, 40}));
  EXPECT_EQ(clock.TotalSleptMs(), 70);
}

TEST(ManualClock, HookSeesTheTotalAfterEachSleep) {
  sys::ManualClock clock;
  std::vector<std::int64_t> seen;
  clock.SetSleepHook(
      [&](sys::Duration total) { seen.push_back(std::chrono::duration_cast<sys::Millis>(total).count()); });
  clock.SleepMs(100);
  clock.SleepMs(100);
  EXPECT_EQ(seen, (std::vector<std::int64_t>{100, 200}));
}

TEST(Clocks, AWaitOnSomethingElseBlocksInRealTimeOnlyOnTheSteadyClock) {
  sys::SteadyClock steady;
  // The return value is the time the caller must still block for: all of it here, none on the
  // manual clock.
  EXPECT_EQ(steady.PassForWait(sys::Millis(250)), sys::Millis(250));
  // The manual clock lets the wait's time pass at once, as a recorded sleep.
  sys::ManualClock manual;
  EXPECT_EQ(manual.PassForWait(sys::Millis(250)), sys::Duration::zero());
  EXPECT_EQ(manual.NowMs(), 250);
  EXPECT_EQ(manual.SleepsMs(), (std::vector<std::int64_t>{250}));
}

TEST(SteadyClock, PreciseTimingIsForTheCallingThreadOnly) {
  struct Timing {
    int slack;
    std::uint64_t slice;
  };
  const auto timing = [] {
    // The two 32-bit pairs and the flags fill the first 24 bytes, so runtime is attr[3].
    std::uint64_t attr[8] = {};  // struct sched_attr: size, policy, flags, nice, priority, runtime, ...
    ::syscall(SYS_sched_getattr, 0, attr, sizeof attr, 0);
    return Timing{::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), attr[3]};
  };
  const Timing before = timing();
  Timing inThread{};
  // A separate thread takes the settings with it when it ends, and join() makes sure inThread is
  // written before it is read.
  std::thread([&] {
    EXPECT_TRUE(sys::UsePreciseTiming());
    inThread = timing();
  }).join();
  EXPECT_EQ(inThread.slack, sys::kPreciseTimerSlack.count());
  EXPECT_EQ(inThread.slice, static_cast<std::uint64_t>(sys::kPreciseTimeSlice.count()));
  EXPECT_EQ(timing().slack, before.slack);
}
