/*
 * Moves the calling thread to SCHED_RR, directly or through rtkit, after bounding how long such a
 * thread may run without sleeping. MakeThreadRealtime fixes the order: limit, signal handler, then
 * the two requests, the second made only if the first fails. The handler and RealtimeWithdrawn
 * share one flag for the whole process, which each new request clears once the limit is set.
 */
#include "platform/sys/RealtimeThread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/sys/SdBus.h"

namespace sys {

namespace {

// Set inside a signal handler and read from ordinary code, hence atomic.
std::atomic<bool> withdrawn{false};

// The kernel sends the real-time limit's SIGXCPU to the thread that ran over it (which does
// not block it), so the handler puts its own thread back to normal scheduling (a system
// call, safe in a handler). A thread already normal stays as it is.
void OnCpuLimit(int) {
  // The signal can arrive between a failed call and the interrupted code's look at errno, so the
  // handler must leave errno as it found it.
  const int saved = errno;
  if (::sched_getscheduler(0) == SCHED_RR) {
    sched_param normal{};
    if (::sched_setscheduler(0, SCHED_OTHER, &normal) == 0) withdrawn = true;
  }
  errno = saved;
}

void HandleCpuLimit() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = OnCpuLimit;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted go on after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXCPU, &action, nullptr);
  });
}

// Lowers RLIMIT_RTTIME to the bounds above; a limit already lower stays.
bool BoundRealtimeCpu(std::string* error) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_RTTIME, &limit) != 0) {
    *error = std::string("getrlimit RLIMIT_RTTIME: ") + std::strerror(errno);
    return false;
  }
  // RLIM_INFINITY is tested by name, as "no limit" is not an amount to compare. The limit counts
  // microseconds: unlimited becomes 200000 hard and 150000 soft.
  const auto bound = [](rlim_t current, std::chrono::microseconds most) {
    const auto us = static_cast<rlim_t>(most.count());
    return current == RLIM_INFINITY || current > us ? us : current;
  };
  limit.rlim_max = bound(limit.rlim_max, kRealtimeCpuHard);
  // setrlimit refuses a soft limit above the hard one, so with a hard limit already at 100000 the
  // soft one becomes 100000 too.
  limit.rlim_cur = std::min(bound(limit.rlim_cur, kRealtimeCpuSoft), limit.rlim_max);
  if (::setrlimit(RLIMIT_RTTIME, &limit) != 0) {
    *error = std::string("setrlimit RLIMIT_RTTIME: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// One call on the system bus; made only once the library has loaded.
struct BusCall {
  explicit BusCall(const SdBus& library) : sd(library) {}
  ~BusCall() {
    // The unref calls accept null, so an early return at any stage can rely on this; the messages
    // go before the bus they belong to.
    sd.bus_message_unref(reply);
    sd.bus_message_unref(call);
    sd.bus_error_free(&error);
    sd.bus_flush_close_unref(bus);
  }
  const SdBus& sd;
  sd_bus* bus = nullptr;
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
};

}  // namespace

bool RealtimeWays::SetDirect(int priority, std::string* error) {
  sched_param param{};
  param.sched_priority = priority;
  const int rc = ::pthread_setschedparam(::pthread_self(), SCHED_RR, &param);
  // pthread calls return the error number and do not set errno.
  if (rc != 0) *error = std::string("pthread_setschedparam SCHED_RR: ") + std::strerror(rc);
  return rc == 0;
}

bool RealtimeWays::AskRtkit(std::uint64_t tid, std::uint32_t priority, std::string* error) {
  std::string problem;
  const SdBus* sd = SdBus::Load(&problem);
  if (!sd) {
    *error = "system bus: " + problem;
    return false;
  }
  BusCall c(*sd);
  int rc = sd->bus_open_system(&c.bus);
  if (rc < 0) {
    *error = std::string("system bus: ") + std::strerror(-rc);
    return false;
  }
  rc = sd->bus_message_new_method_call(c.bus, &c.call, "org.freedesktop.RealtimeKit1",
                                      "/org/freedesktop/RealtimeKit1", "org.freedesktop.RealtimeKit1",
                                      "MakeThreadRealtime");
  // The arguments are variadic, so their widths must match the signature exactly: "t" takes 64
  // bits, "u" 32.
  if (rc >= 0) rc = sd->bus_message_append(c.call, "tu", tid, priority);
  if (rc >= 0) {
    // sd-bus counts its timeout in microseconds, so 1000 ms is passed as 1000000.
    const auto timeout = std::chrono::duration_cast<std::chrono::microseconds>(kRtkitReplyTimeout);
    rc = sd->bus_call(c.bus, c.call, static_cast<std::uint64_t>(timeout.count()), &c.error, &c.reply);
  }
  // A failure before the call leaves c.error unset; then the text comes from rc, a negative errno
  // value.
  if (rc < 0) {
    *error = std::string("rtkit: ") + (sd->bus_error_is_set(&c.error) ? c.error.name : std::strerror(-rc));
    if (sd->bus_error_is_set(&c.error) && c.error.message) *error += std::string(" (") + c.error.message + ")";
    return false;
  }
  return true;
}

RealtimeWays& SystemRealtimeWays() {
  static RealtimeWays ways;
  return ways;
}

RealtimeOutcome MakeThreadRealtime(int priority, RealtimeWays& ways) {
  RealtimeOutcome outcome;
  if (!BoundRealtimeCpu(&outcome.how)) return outcome;  // never real-time without the bound
  // Must come before the thread turns real-time: the default action of SIGXCPU ends the process.
  HandleCpuLimit();
  const pid_t tid = ::gettid();
  // Cleared before asking, so that a withdrawal right after the grant is not wiped out.
  withdrawn = false;
  std::string direct, rtkit;
  if (ways.SetDirect(priority, &direct)) {
    outcome = {RealtimeGrant::kDirect, "SCHED_RR " + std::to_string(priority)};
  } else if (ways.AskRtkit(static_cast<std::uint64_t>(tid), static_cast<std::uint32_t>(priority), &rtkit)) {
    outcome = {RealtimeGrant::kRtkit, "SCHED_RR " + std::to_string(priority) + " through rtkit"};
  } else {
    outcome = {RealtimeGrant::kRefused, direct + "; " + rtkit};
  }
  return outcome;
}

bool RealtimeWithdrawn() { return withdrawn.load(); }

}  // namespace sys
