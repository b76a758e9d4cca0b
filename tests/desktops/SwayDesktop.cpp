// sway on wlroots' headless backend with Xwayland. sway refuses to run as root: a test run as
// root starts it as nobody, in a folder nobody owns, and lets root's programs into its
// Xwayland (xhost); sway's own exec line writes its environment to a file once that is done,
// which tells WAYLAND_DISPLAY, DISPLAY and SWAYSOCK.

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/desktops/Desktops.h"

namespace desktoptest {

namespace {

// The setpriv arguments in Start spell out this same number, so the two must change together: sway
// has to run as the owner of the folders it is handed.
constexpr uid_t kNobody = 65534;

class SwayDesktop final : public Desktop {
public:
  SwayDesktop(const DesktopFolder& folder, SwayHeard heard) : folder_(folder), heard_(heard) {}

  bool Start(std::string* why) {
    const fs::path home = folder_.Dir() / "sway";
    runtime_ = home / "runtime";
    fs::create_directories(runtime_);
    // The runtime folder must belong to its user alone (mode 0700), so replace drops whatever bits
    // the umask left.
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path told = runtime_ / "session.env";
    const bool root = ::geteuid() == 0;
    // The temporary stream closes at the end of this statement, so the config is complete before
    // sway reads it. The environment goes to a .part file first and is renamed within the same
    // folder, so the wait below never finds session.env half written.
    std::ofstream(home / "config") << "output HEADLESS-1 resolution 1280x800\n"
                                   << "xwayland enable\n"
                                   << "exec sh -c '" << (root ? "xhost +si:localuser:root >/dev/null 2>&1; " : "")
                                   << "env > " << told.string() << ".part && mv " << told.string() << ".part "
                                   << told.string() << "'\n";
    std::vector<std::string> argv{"/usr/bin/sway", "-c", (home / "config").string()};
    if (root) {
      for (const fs::path& p : {home, runtime_, home / "config"}) {
        if (::chown(p.c_str(), kNobody, kNobody) != 0) {
          *why = "cannot give " + p.string() + " to nobody";
          return false;
        }
      }
      // Put in front, setpriv becomes the program started. It then executes sway in its own
      // process, so the pid that End signals is sway's.
      argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    sway_ = std::make_unique<Child>(
        argv.front(), argv,
        DesktopFolder::Environment({"XDG_RUNTIME_DIR=" + runtime_.string(), "HOME=" + home.string(),
                                    "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"}),
        folder_.Dir() / "sway.log");
    // Watching the process too ends the wait as soon as sway exits without having written the
    // file.
    WaitFor([&] { return fs::exists(told) || !sway_->Running(); });
    std::istringstream lines(ReadFile(told));
    for (std::string line; std::getline(lines, line);) {
      for (auto [name, value] :
           {std::pair{"WAYLAND_DISPLAY=", &wayland_}, {"DISPLAY=", &display_}, {"SWAYSOCK=", &socket_}}) {
        // The match is at the line's start, so WAYLAND_DISPLAY= is not taken for DISPLAY=;
        // "DISPLAY=:1" leaves ":1".
        if (line.starts_with(name)) *value = line.substr(std::string_view(name).size());
      }
    }
    if (wayland_.empty() || display_.empty() || socket_.empty()) {
      *why = "sway told no displays:\n" + ReadFile(folder_.Dir() / "sway.log");
      return false;
    }
    // Clients get another XDG_RUNTIME_DIR than sway's, where a bare name would not be found.
    // "wayland-1" therefore becomes the full path of that socket under runtime_.
    if (!wayland_.starts_with('/')) wayland_ = (runtime_ / wayland_).string();
    return true;
  }

  std::vector<std::string> ClientEnvironment() const override {
    return {"WAYLAND_DISPLAY=" + wayland_, "DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + folder_.Runtime().string(),
            "DBUS_SESSION_BUS_ADDRESS=" + folder_.BusAddress()};
  }
  std::vector<std::string> MonitorEnvironment() const override {
    auto env = ClientEnvironment();
    env.insert(env.end(), {"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=sway"});
    // Without this variable the monitor is not told of sway's IPC socket.
    if (heard_ == SwayHeard::kIpc) env.push_back("SWAYSOCK=" + socket_);
    return env;
  }
  // The list of toplevels names a window by its application id and tells no process.
  std::string NativeGameFile() const override {
    return heard_ == SwayHeard::kIpc ? kNativeProgram : kNativeApplicationId;
  }
  bool TellsProcess() const override { return heard_ == SwayHeard::kIpc; }
  // Sends the signal and returns without waiting for sway to exit.
  void End() override { ::kill(sway_->Pid(), SIGTERM); }
  std::string EndSaid() const override {
    return heard_ == SwayHeard::kIpc ? "sway has ended" : "the compositor has ended";
  }

private:
  // Held by reference: the folder must outlive the desktop.
  const DesktopFolder& folder_;
  const SwayHeard heard_;
  fs::path runtime_;
  std::unique_ptr<Child> sway_;
  std::string wayland_, display_, socket_;
};

}  // namespace

// Returns null with the reason in why, or a desktop whose displays are already known.
std::unique_ptr<Desktop> StartSway(const DesktopFolder& folder, SwayHeard heard, std::string* why) {
  if (!Installed("/usr/bin/sway") || !Installed("/usr/bin/Xwayland") || !Installed("/usr/bin/xhost")) {
    *why = "sway, Xwayland or xhost is not installed";
    return nullptr;
  }
  auto desktop = std::make_unique<SwayDesktop>(folder, heard);
  if (!desktop->Start(why)) return nullptr;
  return desktop;
}

}  // namespace desktoptest
