#pragma once
// A headless GNOME Shell for one test program, with the AppIndicator extension as its
// notification area: a private system bus (the shell will not start without one), a private
// session bus, runtime, configuration and data folders of its own, and the shell's Xwayland,
// whose display the test's X programs use. Started once and shared by the program's cases:
// the shell takes seconds to start.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/dbus/BusTestSupport.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace brennic_e2e {

class GnomeSession {
public:
  static constexpr const char* kExtension = "ubuntu-appindicators@ubuntu.com";

  // Why a session cannot be started here ("" when it can): the shell, the extension,
  // Xwayland or dbus-daemon missing.
  static std::string Missing();

  // Starts everything and waits (30 s at most) for the extension's watcher on the session bus
  // and for Xwayland; Why() says what failed. `extensions`: folders of more extensions, each
  // named by its id, installed into the shell's data folder and enabled beside AppIndicator.
  explicit GnomeSession(const std::vector<std::filesystem::path>& extensions = {});
  ~GnomeSession();
  GnomeSession(const GnomeSession&) = delete;
  GnomeSession& operator=(const GnomeSession&) = delete;

  bool Running() const { return why_.empty(); }
  const std::string& Why() const { return why_; }
  // The shell's own output, for failure messages.
  std::string Log() const;

  const std::string& SessionBus() const { return sessionBus_->Address(); }
  // The shell's runtime folder and its Wayland socket there (a full path).
  const std::filesystem::path& Runtime() const { return runtime_; }
  const std::filesystem::path& WaylandSocket() const { return wayland_; }
  // The Xwayland display (":N") and its authority file.
  const std::string& Display() const { return display_; }
  const std::filesystem::path& Authority() const { return authority_; }

  // A program of the session in a process group of its own, with `env` (NAME=value) added to
  // what the session sets (the buses, the display, XDG_CURRENT_DESKTOP=GNOME); its output to
  // `output`. -1 when it cannot start. Ended with End().
  pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::filesystem::path& output) const;
  // Ends a process group started here (SIGTERM, then SIGKILL after 5 s) and reaps its leader.
  static void End(pid_t pid);
  // Ends the shell alone (its Xwayland with it); the buses stay.
  void EndShell();

private:
  testing_files::TempDir dir_;
  std::string why_;
  pid_t systemBus_ = -1;
  std::string systemBusAddress_;
  std::unique_ptr<bustest::PrivateSessionBus> sessionBus_;
  pid_t shell_ = -1;
  std::string display_;
  std::filesystem::path runtime_, wayland_, authority_;
};

}  // namespace brennic_e2e
