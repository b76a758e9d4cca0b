// The tray monitor as it runs in a session: brennic on a private Xvfb with openbox, the
// simulated mouse behind libhidlink.so, and an ordinary window with the keyboard focus.
//  - Event to key: from the moment a button press leaves for the simulated mouse (the control
//    line hidlink-sim writes) to the moment the key the monitor injects arrives at the window,
//    median and 99th percentile over 1000 presses (targets: under 1 ms and 3 ms). The keys go
//    through the display's injector (XTest; the run asks for it), the only one that reaches a
//    private X server, so a machine where /dev/uinput opens measures the same road. The first
//    figure has no session bus (the icon in the X tray); the second runs on a private one,
//    where the monitor's event wait holds the bus connection's loop beside the display, as on
//    a user's desktop.
//  - Memory: the monitor's resident memory after a warm-up and after an hour's worth of events
//    (key presses and releases, CPI steps, profile switches); the growth should be none.
//  - Idle CPU: the monitor with the mouse connected and its 2-second foreground timer running,
//    over 20 s of nothing (target: under 0.5 % of one core).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/FiveProfileControl.h"
#include "tests/brennic/e2e/E2eSupport.h"
#include "tests/platform/dbus/BusTestSupport.h"
#include "tests/platform/x11/XServer.h"

namespace {

using namespace std::chrono_literals;

constexpr int kKeyButton = 5;  // the simulated mouse's key button (A)

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Takes a variable out of the environment for as long as it lives.
class WithoutVariable {
public:
  explicit WithoutVariable(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::unsetenv(name);
  }
  ~WithoutVariable() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
  }
  WithoutVariable(const WithoutVariable&) = delete;
  WithoutVariable& operator=(const WithoutVariable&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

enum class Bus { kNone, kPrivateSession };

// A running monitor with a tool, a display and a focused window.
struct Session {
  // The caller's session bus stays out: every program of the run inherits the environment.
  WithoutVariable noBus{"DBUS_SESSION_BUS_ADDRESS"};
  std::unique_ptr<bustest::PrivateSessionBus> bus;  // sets the address again while it runs
  xtest::XServer server;
  brennic_e2e::MonitorRun run;
  brennic_e2e::PeerOutput tool;
  brennic_e2e::PeerOutput target;
  std::string fifo;
  std::string error;

  bool Start(Bus withBus = Bus::kNone) {
    if (withBus == Bus::kPrivateSession) {
      if (!bustest::PrivateSessionBus::Installed()) return Fail("dbus-daemon is not installed");
      bus = std::make_unique<bustest::PrivateSessionBus>();
      if (!bus->Running()) return Fail(bus->Why());
    }
    if (!server.Running()) return Fail("Xvfb is not installed");
    if (!xtest::XServer::Installed("openbox") || !xtest::XServer::Installed("xdotool")) {
      return Fail("openbox or xdotool is not installed");
    }
    if (!run.Prepare(nullptr) || !server.StartWindowManager()) return Fail("cannot prepare the run");
    run.Attach(server);
    tool = run.StartPeer("tool");
    target = run.StartPeer("target");
    if (!run.Activate("E2E Target")) return Fail("cannot focus the window");
    if (!run.StartMonitor({})) return Fail("cannot start brennic");
    if (!tool.WaitFor("posted 1254 0 0", 40s)) return Fail("the monitor's first read did not end");
    fifo = sim::ControlPathFor(run.StatePath());
    if (bus && !OnBus(run.MonitorPid())) return Fail("the monitor is not on the session bus");
    return true;
  }
  // True when a connection of process `pid` is on the private bus.
  bool OnBus(pid_t pid) {
    bustest::BusPeer peer;
    bustest::BusPeer::Reply names =
        peer.Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames");
    if (!names.message || sd_bus_message_enter_container(names.message.get(), 'a', "s") <= 0) return false;
    std::vector<std::string> unique;
    const char* name = nullptr;
    while (sd_bus_message_read(names.message.get(), "s", &name) > 0) {
      if (name[0] == ':') unique.emplace_back(name);
    }
    for (const std::string& n : unique) {
      bustest::BusPeer::Reply owner = peer.Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "GetConnectionUnixProcessID",
                                                [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", n.c_str()); });
      std::uint32_t owned = 0;
      if (owner.message && sd_bus_message_read(owner.message.get(), "u", &owned) > 0 && pid_t(owned) == pid) return true;
    }
    return false;
  }
  bool Fail(std::string why) {
    error = std::move(why);
    return false;
  }
  // Writes one control line, waiting while the FIFO is full.
  bool Send(const sim::ControlCommand& command) {
    std::string why;
    for (int tries = 0; tries < 1000; ++tries) {
      if (sim::SendControl(fifo, command, &why) == sim::SendResult::Sent) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  static sim::ControlCommand Button(int button, bool press) {
    return sim::EventCommand(press ? wire::five::ButtonPress(button) : wire::five::ButtonRelease(button));
  }
  // The time stamp of the next key line `prefix` ("key d 65 ") the window prints after
  // `from` (a position in its output); -1 after 5 s.
  long long NextKey(const std::string& prefix, std::size_t* from) {
    long long stamp = -1;
    xtest::XServer::WaitFor(
        [&] {
          const std::string text = target.Text();
          const std::size_t at = text.find(prefix, *from);
          if (at == std::string::npos) return false;
          const std::size_t end = text.find('\n', at);
          if (end == std::string::npos) return false;
          stamp = std::stoll(text.substr(at + prefix.size(), end - at - prefix.size()));
          *from = end + 1;
          return true;
        },
        5s, nullptr, std::chrono::milliseconds(0));
    return stamp;
  }
};

long ProcKb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// User and system time of a process, in clock ticks.
long long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string f;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stoll(f);
    if (i == 15) stime = std::stoll(f);
  }
  return utime + stime;
}

void EventToInjectedKey(benchmark::State& state, Bus bus) {
  Session s;
  if (!s.Start(bus)) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  constexpr int kPresses = 1000;
  std::vector<double> latencyMs;
  for (auto _ : state) {
    latencyMs.clear();
    std::size_t from = s.target.Text().size();
    for (int i = 0; i < kPresses; ++i) {
      const long long sent = NowNs();
      if (!s.Send(Session::Button(kKeyButton, true))) break;
      const long long arrived = s.NextKey("key d 65 ", &from);
      if (arrived < 0) break;
      latencyMs.push_back((arrived - sent) / 1e6);
      if (!s.Send(Session::Button(kKeyButton, false)) || s.NextKey("key u 65 ", &from) < 0) break;
    }
  }
  if (latencyMs.size() != kPresses) {
    state.SkipWithError("a key did not arrive");
    return;
  }
  std::sort(latencyMs.begin(), latencyMs.end());
  state.counters["presses"] = kPresses;
  state.counters["median_ms"] = latencyMs[latencyMs.size() / 2];
  state.counters["p99_ms"] = latencyMs[latencyMs.size() * 99 / 100];
  state.counters["max_ms"] = latencyMs.back();
}

void BM_EventToInjectedKey(benchmark::State& state) { EventToInjectedKey(state, Bus::kNone); }
BENCHMARK(BM_EventToInjectedKey)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EventToInjectedKeyOnSessionBus(benchmark::State& state) { EventToInjectedKey(state, Bus::kPrivateSession); }
BENCHMARK(BM_EventToInjectedKeyOnSessionBus)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MemoryOverAnHourOfEvents(benchmark::State& state) {
  Session s;
  if (!s.Start()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  // An hour of busy use ten times over: a key press and release every second, a CPI step
  // every minute, a profile switch every five minutes. The memory is taken once a quarter of
  // it has passed (everything has been used by then) and at the end.
  constexpr int kCycles = 36000;
  const pid_t pid = s.run.MonitorPid();
  long warmKb = -1;
  std::size_t scanned = s.target.Text().size();
  int ups = 0;
  // Keeps the events from running ahead of the monitor: waits until the window has seen every
  // key release sent so far.
  auto caughtUp = [&](int sent) {
    s.tool.Clear();  // the tool's output pipe must not fill up and stop it
    return xtest::XServer::WaitFor(
        [&] {
          const std::string text = s.target.Text();
          for (std::size_t at = text.find("key u 65 ", scanned); at != std::string::npos;
               at = text.find("key u 65 ", at + 1)) {
            ++ups;
            scanned = at + 1;
          }
          return ups >= sent;
        },
        10s, nullptr, std::chrono::milliseconds(1));
  };
  bool ok = true;
  int cycle = 0;
  for (auto _ : state) {
    for (; cycle < kCycles && ok; ++cycle) {
      const int i = cycle;
      ok = s.Send(Session::Button(kKeyButton, true)) && s.Send(Session::Button(kKeyButton, false));
      if (i % 60 == 0) ok = ok && s.Send({sim::ControlCommand::Kind::Event, 0xB000, std::uint32_t(1 + i / 60 % 6)});
      if (i % 300 == 0) ok = ok && s.Send({sim::ControlCommand::Kind::Profile, std::uint32_t(1 + i / 300 % 5), 0});
      if (i % 50 == 49) ok = ok && caughtUp(i + 1);
      if (i == kCycles / 4) warmKb = ProcKb(pid, "VmRSS");
    }
  }
  std::this_thread::sleep_for(1s);
  if (!ok) {
    const std::string why = "the events of second " + std::to_string(cycle - 1) + " did not get through";
    state.SkipWithError(why.c_str());
    return;
  }
  const long endKb = ProcKb(pid, "VmRSS");
  state.counters["events"] = kCycles * 2 + kCycles / 60 + kCycles / 300;
  state.counters["rss_warm_kib"] = warmKb;
  state.counters["rss_end_kib"] = endKb;
  state.counters["growth_kib"] = endKb - warmKb;
  state.counters["peak_kib"] = ProcKb(pid, "VmHWM");
}
BENCHMARK(BM_MemoryOverAnHourOfEvents)->Iterations(1)->Unit(benchmark::kSecond);

void BM_IdleCpu(benchmark::State& state) {
  Session s;
  if (!s.Start()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  const pid_t pid = s.run.MonitorPid();
  constexpr auto kIdle = 20s;
  double percent = 0;
  for (auto _ : state) {
    const long long before = CpuTicks(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kIdle);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    percent = 100.0 * (CpuTicks(pid) - before) / sysconf(_SC_CLK_TCK) / seconds;
  }
  state.counters["idle_cpu_percent"] = percent;
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
