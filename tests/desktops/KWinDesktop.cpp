// KDE's compositor: kwin_wayland's virtual backend with Xwayland; our script reports to the
// monitor over the desktop's session bus.

#include <regex>

#include <signal.h>

#include "tests/desktops/Desktops.h"

namespace desktoptest {

namespace {

// Start must succeed before the other methods are used, as it fills kwin_, socket_ and display_.
// The folder is held by reference and must outlive the object.
class KWinDesktop final : public Desktop {
public:
  explicit KWinDesktop(const DesktopFolder& folder) : folder_(folder) {}
  bool Start(std::string* why) {
    // The installed binary carries a file capability this sandbox refuses to run; a copy has none.
    const fs::path copy = folder_.Dir() / "kwin_wayland";
    fs::copy_file("/usr/bin/kwin_wayland", copy);
    // The name is chosen here and handed over with --socket, so clients can be given it without
    // searching the log; the X display is known only from the log.
    socket_ = "kwin-focus-" + std::to_string(::getpid());
    kwin_ = std::make_unique<Child>(copy.string(),
                                    std::vector<std::string>{copy.string(), "--virtual", "--xwayland", "--socket",
                                                             socket_, "--width", "1280", "--height", "800"},
                                    DesktopFolder::Environment(Common({"QT_LOGGING_RULES=kwin_xwl=true"})),
                                    folder_.Dir() / "kwin.log");
    const std::regex started("Xwayland server started on display \"(:[0-9]+)\"");
    std::smatch found;
    // The matches in found point into this string, so it must outlive the wait and stay unchanged
    // until the display has been copied out.
    std::string log;
    WaitFor([&] {
      log = ReadFile(folder_.Dir() / "kwin.log");
      // A compositor that has already ended stops the wait early; an empty found then covers both
      // that and the timeout.
      return std::regex_search(log, found, started) || !kwin_->Running();
    });
    if (found.empty()) {
      *why = "kwin_wayland gave no Xwayland display:\n" + log;
      return false;
    }
    // For a log line ending in display ":1" the group holds :1, without the quotes.
    display_ = found[1];
    return true;
  }
  std::vector<std::string> ClientEnvironment() const override {
    // The socket is a bare name, which clients look up in XDG_RUNTIME_DIR, so it works only with
    // the folder that Common adds.
    return Common({"WAYLAND_DISPLAY=" + socket_, "DISPLAY=" + display_});
  }
  std::vector<std::string> MonitorEnvironment() const override {
    auto env = ClientEnvironment();
    env.insert(env.end(), {"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=KDE"});
    return env;
  }
  // Signals the compositor alone and does not wait; what remains of its group is ended when kwin_
  // is destroyed.
  void End() override { ::kill(kwin_->Pid(), SIGTERM); }
  std::string EndSaid() const override { return "KWin has left the session bus"; }

private:
  std::vector<std::string> Common(std::vector<std::string> extra) const {
    extra.insert(extra.end(),
                 {"XDG_RUNTIME_DIR=" + folder_.Runtime().string(), "DBUS_SESSION_BUS_ADDRESS=" + folder_.BusAddress()});
    return extra;
  }
  const DesktopFolder& folder_;
  std::unique_ptr<Child> kwin_;
  std::string socket_, display_;
};

}  // namespace

std::unique_ptr<Desktop> StartKWin(const DesktopFolder& folder, std::string* why) {
  // The tests look for "is not installed" in the reason to skip rather than fail, so that wording
  // must stay.
  if (!Installed("/usr/bin/kwin_wayland") || !Installed("/usr/bin/Xwayland")) {
    *why = "kwin_wayland or Xwayland is not installed";
    return nullptr;
  }
  auto desktop = std::make_unique<KWinDesktop>(folder);
  // Dropping the object here also ends a compositor that started but gave no display.
  if (!desktop->Start(why)) return nullptr;
  return desktop;
}

}  // namespace desktoptest
