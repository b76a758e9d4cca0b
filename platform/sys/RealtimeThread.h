#pragma once
// Real-time scheduling (SCHED_RR) for one thread that must keep time while the machine is
// busy, the way sound servers get theirs:
//
// 1. RLIMIT_RTTIME is set first (soft kRealtimeCpuSoft, hard kRealtimeCpuHard, never raised):
//    a real-time thread that runs that long without sleeping is stopped from freezing the
//    session. At the soft limit the kernel sends SIGXCPU; the handler installed here puts the
//    thread back to normal scheduling at once (it plays on, and lets go of its keys as usual),
//    so the hard limit's SIGKILL never comes. Threads that rtkit made real-time are bound the
//    same way; the service refuses a process without a hard RLIMIT_RTTIME at or under its own.
//    The kernel raises the soft limit by a second at each SIGXCPU; each request sets it again.
// 2. SCHED_RR straight away (pthread_setschedparam), which RLIMIT_RTPRIO or CAP_SYS_NICE allow.
// 3. Otherwise the rtkit service on the system bus: org.freedesktop.RealtimeKit1's
//    MakeThreadRealtime(t thread, u priority), the thread named by its kernel id, through
//    sd-bus (which honours DBUS_SYSTEM_BUS_ADDRESS); the call waits kRtkitReplyTimeout at most.
// 4. Otherwise the thread stays as it is.
//
// Only the calling thread changes. The limit and the SIGXCPU handler are the process's.

#include <chrono>
#include <cstdint>
#include <string>

namespace sys {

// rtkit's own ceiling for RLIMIT_RTTIME is 200 ms (its RTTimeUSecMax); the soft limit leaves
// the handler time to act before the hard one.
inline constexpr std::chrono::microseconds kRealtimeCpuSoft{150'000};
inline constexpr std::chrono::microseconds kRealtimeCpuHard{200'000};
inline constexpr std::chrono::milliseconds kRtkitReplyTimeout{1000};

enum class RealtimeGrant { kDirect, kRtkit, kRefused };

struct RealtimeOutcome {
  RealtimeGrant grant = RealtimeGrant::kRefused;
  std::string how;  // one line: how it was granted, or why each way was refused
};

// The two ways of asking; tests replace them.
class RealtimeWays {
public:
  virtual ~RealtimeWays() = default;
  // SCHED_RR at `priority` for the calling thread.
  [[nodiscard]] virtual bool SetDirect(int priority, std::string* error);
  // Asks rtkit for thread `tid` of this process.
  [[nodiscard]] virtual bool AskRtkit(std::uint64_t tid, std::uint32_t priority, std::string* error);
};

RealtimeWays& SystemRealtimeWays();

// Makes the calling thread real-time at `priority` (1..99; rtkit allows up to 20 by default).
RealtimeOutcome MakeThreadRealtime(int priority, RealtimeWays& ways = SystemRealtimeWays());

// True once SIGXCPU has put the real-time thread back to normal scheduling.
bool RealtimeWithdrawn();

}  // namespace sys
