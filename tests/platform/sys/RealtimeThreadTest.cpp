// A real-time thread that runs past its CPU bound is put back to normal scheduling and the
// process lives on.

#include "platform/sys/RealtimeThread.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace sys {
namespace {

TEST(RealtimeThread, ARunawayRealtimeThreadIsDemotedNotKilled) {
  RealtimeOutcome outcome;
  bool demoted = false;
  int policyAfter = -1;
  rlimit limit{};
  std::thread runaway([&] {
    outcome = MakeThreadRealtime(1);
    (void)::getrlimit(RLIMIT_RTTIME, &limit);  // the kernel raises the soft one once it is reached
    if (outcome.grant != RealtimeGrant::kDirect) return;
    // Never sleeps: only the bound ends it. Five times the hard bound is the test's limit.
    const auto give_up = std::chrono::steady_clock::now() + 5 * kRealtimeCpuHard;
    while (!RealtimeWithdrawn() && std::chrono::steady_clock::now() < give_up) {
    }
    demoted = RealtimeWithdrawn();
    policyAfter = ::sched_getscheduler(0);
  });
  runaway.join();
  if (outcome.grant != RealtimeGrant::kDirect) GTEST_SKIP() << "no real-time scheduling here: " << outcome.how;
  EXPECT_TRUE(demoted);
  EXPECT_EQ(policyAfter, SCHED_OTHER);
  EXPECT_EQ(limit.rlim_cur, static_cast<rlim_t>(kRealtimeCpuSoft.count()));
  EXPECT_EQ(limit.rlim_max, static_cast<rlim_t>(kRealtimeCpuHard.count())) << "rtkit's ceiling";
}

}  // namespace
}  // namespace sys
