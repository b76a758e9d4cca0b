// GNOME Shell 43 headless (tests/brennic/e2e/GnomeSession.h: its own buses and folders) with
// our extension in the form that fits it installed into its data folder and enabled, and a
// test-only one that hides the overview the shell opens at start.

#include <memory>

#include "tests/brennic/e2e/GnomeSession.h"
#include "tests/desktops/Desktops.h"

namespace desktoptest {

namespace {

class GnomeShellDesktop final : public Desktop {
public:
  explicit GnomeShellDesktop(const DesktopFolder& folder) : folder_(folder) {}
  bool Start(std::string* why) {
    session_ = std::make_unique<brennic_e2e::GnomeSession>(
        std::vector<fs::path>{fs::path(GNOME_EXTENSIONS_BUILT) / GNOME_EXTENSION_43,
                              fs::path(TEST_EXTENSIONS) / "test-no-overview@example.quillon"});
    if (!session_->Running()) {
      *why = "GNOME Shell did not start: " + session_->Why() + "\n" + session_->Log();
      return false;
    }
    return true;
  }
  std::vector<std::string> ClientEnvironment() const override {
    return {"WAYLAND_DISPLAY=" + session_->WaylandSocket().string(), "DISPLAY=" + session_->Display(),
            "XAUTHORITY=" + session_->Authority().string(), "XDG_RUNTIME_DIR=" + folder_.Runtime().string(),
            "DBUS_SESSION_BUS_ADDRESS=" + session_->SessionBus()};
  }
  std::vector<std::string> MonitorEnvironment() const override {
    auto env = ClientEnvironment();
    // The pointer settings of the monitor's profiles stay in memory, not in the user's dconf.
    env.insert(env.end(), {"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=GNOME", "GSETTINGS_BACKEND=memory"});
    return env;
  }
  void End() override { session_->EndShell(); }
  std::string EndSaid() const override { return "GNOME Shell has left the session bus"; }

private:
  const DesktopFolder& folder_;
  std::unique_ptr<brennic_e2e::GnomeSession> session_;
};

}  // namespace

std::unique_ptr<Desktop> StartGnomeShell(const DesktopFolder& folder, std::string* why) {
  if (const std::string missing = brennic_e2e::GnomeSession::Missing(); !missing.empty()) {
    *why = missing;  // "... is not installed"
    return nullptr;
  }
  auto desktop = std::make_unique<GnomeShellDesktop>(folder);
  if (!desktop->Start(why)) return nullptr;
  return desktop;
}

}  // namespace desktoptest
