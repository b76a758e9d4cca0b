#pragma once
// One run of the monitor on a private X server, for the end-to-end tests and the benchmarks: a
// folder holding brennic, brennicctl, libhidlink.so and liblexipack.so, the simulated mouse's state file,
// a display program and a configuration tool that the monitor starts from that folder, and the
// environment that points the monitor at all of it.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/FiveProfileMouse.h"
#include "tests/platform/x11/XServer.h"

namespace brennic_e2e {

// What a peer program printed: from its output pipe, or from a file it appends to.
class PeerOutput {
public:
  PeerOutput() = default;
  PeerOutput(int fd, pid_t pid) : fd_(fd), pid_(pid) {}
  explicit PeerOutput(std::filesystem::path file) : file_(std::move(file)) {}

  // Everything printed since the last Clear.
  std::string Text();
  void Clear();
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10));
  pid_t Pid() const { return pid_; }

private:
  int fd_ = -1;
  pid_t pid_ = -1;
  std::filesystem::path file_;
  std::string all_;
  std::size_t base_ = 0;
};

class MonitorRun {
public:
  MonitorRun();
  ~MonitorRun();
  MonitorRun(const MonitorRun&) = delete;
  MonitorRun& operator=(const MonitorRun&) = delete;

  // The folder, the programs and the environment; `seed` prepares the simulated mouse.
  [[nodiscard]] bool Prepare(const std::function<void(sim::FiveProfileMouse&)>& seed);
  void Attach(xtest::XServer& server);

  PeerOutput StartPeer(const std::string& mode);
  // Gives the keyboard focus to the window titled `title`.
  bool Activate(const std::string& title);
  bool StartMonitor(const std::vector<std::string>& args);
  pid_t MonitorPid() const { return monitor_; }
  void StopMonitor();
  // Sends SIGTERM to the monitor and waits up to `limit` for its end; false (and the monitor
  // killed) when it did not end.
  bool EndMonitor(std::chrono::milliseconds limit);
  // Waits up to `limit` for a program started on the server to end by itself; false (and the
  // program killed) when it did not.
  bool EndsWithin(pid_t pid, std::chrono::milliseconds limit);
  std::string Program() const;
  // brennicctl beside the monitor, so that both keep the same files.
  std::string Ctl() const;
  // A file of the monitor's folder (config.ini, config/Default0.gmp), whole; "" when missing.
  std::string AppFile(const std::filesystem::path& name) const;

  // Runs hidlink-sim against the mouse's state file; its exit status.
  int Sim(const std::vector<std::string>& args);
  sim::FiveProfileState MouseState() const;
  std::optional<std::string> Ini(std::string_view section, std::string_view key) const;
  std::optional<std::string> Registry(std::string_view key, std::string_view value) const;
  PeerOutput& Display() { return display_; }
  int ToolOpenings() const;
  bool Signal(const PeerOutput& peer, int signal) const;

  // The tray icon's window is docked and shown (or gone).
  bool WaitForIcon(bool shown, std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool WaitForWindow(const std::string& title);
  int CountWindows(const std::string& title);

  const std::filesystem::path& Folder() const { return dir_; }
  const std::string& StatePath() const { return state_; }

private:
  std::filesystem::path dir_;
  std::filesystem::path app_;
  std::string state_;
  xtest::XServer* server_ = nullptr;
  void* display_connection_ = nullptr;
  pid_t monitor_ = -1;
  std::vector<pid_t> peers_;
  PeerOutput display_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};

}  // namespace brennic_e2e
