// The macro thread asks rtkit for real-time scheduling when it cannot take it itself: the call
// reaches a stand-in of the service on a private bus, naming the thread by its kernel id, and
// one trace line says what came of it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include "brennic/actions/MacroThread.h"
#include "brennic/common/MonitorTrace.h"
#include "platform/sys/Clock.h"
#include "platform/input/RecordingInputInjector.h"

namespace brennic {
namespace {

constexpr int kBusStartMs = 5000;

// A dbus-daemon of the test's own, ended with the test.
class PrivateBus {
public:
  PrivateBus() {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    // The process id keeps simultaneous test runs apart. Cases within one run reuse the same path,
    // which the destructor has removed in between.
    dir_ = std::filesystem::temp_directory_path() / ("macro-rt-bus-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    const std::string listen = "--address=unix:path=" + (dir_ / "bus").string();
    const std::string print = "--print-address=" + std::to_string(pipe[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // gone with the test, even one that crashes
      ::fcntl(pipe[1], F_SETFD, 0);        // the address comes through it
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", listen.c_str(), print.c_str(), nullptr);
      ::_exit(127);
    }
    // A failed fork gives -1, and kill(-1, SIGTERM) in the destructor would signal every process
    // this user may signal. Zero means there is no daemon.
    if (pid_ < 0) pid_ = 0;
    ::close(pipe[1]);
    pollfd p{pipe[0], POLLIN, 0};
    char line[512] = {};
    // The parent's write end is closed by now, so a child that cannot exec leaves the pipe at end
    // of file. poll then returns early, read gives 0 and the address stays empty, which is how a
    // failed start shows.
    if (pid_ && ::poll(&p, 1, kBusStartMs) == 1) {
      const ssize_t n = ::read(pipe[0], line, sizeof line - 1);
      if (n > 0) address_.assign(line, static_cast<std::size_t>(n));
      while (!address_.empty() && address_.back() == '\n') address_.pop_back();
    }
    ::close(pipe[0]);
  }
  ~PrivateBus() {
    if (pid_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    // The overload with an error code does not throw, as a destructor must not. The folder goes
    // only after waitpid, when the daemon has ended.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& Address() const { return address_; }

private:
  pid_t pid_ = 0;
  std::filesystem::path dir_;
  std::string address_;
};

// org.freedesktop.RealtimeKit1 on the private bus: grants or refuses, and keeps the calls.
class RtkitStandIn {
public:
  struct Call {
    std::uint64_t thread;
    std::uint32_t priority;
    bool threadOfCaller;  // the id names a live thread of this process, not the test's own
  };

  // The steps stop at the first failure, leaving Ready() false and no thread started. The name is
  // requested last, so whoever finds the service on the bus also finds its object.
  RtkitStandIn(const std::string& address, bool grant) : grant_(grant) {
    if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 ||
        sd_bus_start(bus_) < 0 ||
        sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/RealtimeKit1", "org.freedesktop.RealtimeKit1",
                                 kVtable, this) < 0 ||
        sd_bus_request_name(bus_, "org.freedesktop.RealtimeKit1", 0) < 0) {
      return;
    }
    ready_ = true;
    serving_ = std::thread([this] {
      while (!stop_) {
        if (sd_bus_process(bus_, nullptr) > 0) continue;
        (void)sd_bus_wait(bus_, 50'000);  // looks at the stop flag every 50 ms
      }
    });
  }
  // The serving thread is joined before the connection is flushed and released, because an sd_bus
  // connection must not be used from two threads at once.
  ~RtkitStandIn() {
    stop_ = true;
    if (serving_.joinable()) serving_.join();
    sd_bus_flush_close_unref(bus_);
  }
  bool Ready() const { return ready_; }
  std::vector<Call> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

private:
  // sd-bus calls this on the serving thread, with the pointer given at registration as self. The
  // signature "tu" is a 64-bit thread id followed by a 32-bit priority.
  static int MakeThreadRealtime(sd_bus_message* m, void* self, sd_bus_error* error) {
    auto* standIn = static_cast<RtkitStandIn*>(self);
    Call call{};
    if (sd_bus_message_read(m, "tu", &call.thread, &call.priority) < 0) return -EINVAL;
    // Looked up while the call is being handled, since the macro thread has been told to quit
    // before the test reads the record. gettid() here is the serving thread's id.
    call.threadOfCaller = call.thread != static_cast<std::uint64_t>(::gettid()) &&
                          std::filesystem::exists("/proc/self/task/" + std::to_string(call.thread));
    {
      // Recorded before the decision, so a refused call counts too. The lock pairs with Calls(),
      // which copies the list on the test's thread.
      std::lock_guard lock(standIn->mutex_);
      standIn->calls_.push_back(call);
    }
    if (!standIn->grant_) return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "operation not permitted");
    return sd_bus_reply_method_return(m, "");
  }
  static constexpr sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("MakeThreadRealtime", "tu", "", MakeThreadRealtime, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };

  const bool grant_;
  sd_bus* bus_ = nullptr;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::thread serving_;
  std::mutex mutex_;
  std::vector<Call> calls_;
};

// This machine may let the thread take real-time scheduling itself; the test needs it not to.
class NoDirectRealtime final : public sys::RealtimeWays {
public:
  // The error text set here reappears word for word in the expected trace lines of the refused and
  // absent cases.
  bool SetDirect(int, std::string* error) override {
    *error = "pthread_setschedparam SCHED_RR: Operation not permitted";
    return false;
  }
};

TEST(MacroRealtime, WithoutTheRightItselfTheThreadAsksRtkitAndSaysWhatCameOfIt) {
  if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbus-daemon";
  enum class Service { kGrants, kRefuses, kAbsent };
  struct Case {
    const char* name;
    Service service;
    const char* said;
  };
  // Each text is compared as a prefix of the output. The last one stops after the error name,
  // leaving the daemon's own wording open.
  const Case cases[] = {
      {"granted", Service::kGrants, "brennic: macro thread: real-time, SCHED_RR 10 through rtkit\n"},
      {"refused", Service::kRefuses,
       "brennic: macro thread: no real-time scheduling (pthread_setschedparam SCHED_RR: Operation not permitted; "
       "rtkit: org.freedesktop.DBus.Error.AccessDenied (operation not permitted)); normal scheduling\n"},
      {"no service", Service::kAbsent,
       "brennic: macro thread: no real-time scheduling (pthread_setschedparam SCHED_RR: Operation not permitted; "
       "rtkit: org.freedesktop.DBus.Error.ServiceUnknown"},
  };
  for (const Case& c : cases) {
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "the private bus did not start";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().c_str(), 1);
    std::optional<RtkitStandIn> rtkit;
    if (c.service != Service::kAbsent) {
      rtkit.emplace(bus.Address(), c.service == Service::kGrants);
      ASSERT_TRUE(rtkit->Ready()) << c.name;
    }

    std::ostringstream said;
    trace.SetOutput(&said);
    sys::ManualClock clock;
    input::RecordingInputInjector keys(clock);
    MacroPlayer player(clock, keys);
    NoDirectRealtime ways;
    MacroThread thread(player, ways);
    ASSERT_TRUE(thread.Start());
    // Must come before the trace output is reset and the bus address unset, as the request is made
    // on the macro thread and needs both.
    thread.Quit();  // handles what was posted before: the request
    trace.SetOutput(nullptr);
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");

    const std::string lines = said.str();
    EXPECT_EQ(lines.substr(0, std::string(c.said).size()), c.said) << c.name << ": " << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << c.name << ": one line";
    if (rtkit) {
      const auto calls = rtkit->Calls();
      ASSERT_EQ(calls.size(), 1u) << c.name;
      EXPECT_EQ(calls[0].priority, static_cast<std::uint32_t>(kMacroRealtimePriority)) << c.name;
      EXPECT_TRUE(calls[0].threadOfCaller) << c.name << ": thread " << calls[0].thread;
    }
    // RLIMIT_RTTIME is in microseconds and belongs to the whole process. It is checked in every
    // case, including those where no real-time scheduling was granted.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_RTTIME, &limit), 0);
    EXPECT_LE(limit.rlim_max, static_cast<rlim_t>(sys::kRealtimeCpuHard.count())) << "bound before asking";
  }
}

}  // namespace
}  // namespace brennic
