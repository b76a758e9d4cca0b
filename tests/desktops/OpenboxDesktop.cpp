// X11: Xvfb with openbox, the window manager that keeps _NET_ACTIVE_WINDOW. Its programs are
// X ones only; the desktop ends with its X server, and so does the monitor, in order.

#include <memory>

#include "tests/desktops/Desktops.h"
#include "tests/platform/x11/XServer.h"

namespace desktoptest {

namespace {

class OpenboxDesktop final : public Desktop {
public:
  explicit OpenboxDesktop(const DesktopFolder& folder) : folder_(folder) {}
  bool Start(std::string* why) {
    server_ = std::make_unique<xtest::XServer>();
    if (!server_->Running() || !server_->StartWindowManager()) {
      *why = "Xvfb with openbox did not start";
      return false;
    }
    display_ = server_->Name();
    return true;
  }
  std::vector<std::string> ClientEnvironment() const override {
    return {"DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + folder_.Runtime().string(),
            "DBUS_SESSION_BUS_ADDRESS=" + folder_.BusAddress()};
  }
  std::vector<std::string> MonitorEnvironment() const override {
    auto env = ClientEnvironment();
    env.push_back("XDG_SESSION_TYPE=x11");
    return env;
  }
  bool Wayland() const override { return false; }
  void End() override { server_.reset(); }
  std::string EndSaid() const override { return ""; }  // nothing but the display's end

private:
  const DesktopFolder& folder_;
  std::unique_ptr<xtest::XServer> server_;
  std::string display_;
};

}  // namespace

std::unique_ptr<Desktop> StartOpenbox(const DesktopFolder& folder, std::string* why) {
  if (!Installed("/usr/bin/Xvfb") || !Installed("/usr/bin/openbox")) {
    *why = "Xvfb or openbox is not installed";
    return nullptr;
  }
  auto desktop = std::make_unique<OpenboxDesktop>(folder);
  if (!desktop->Start(why)) return nullptr;
  return desktop;
}

}  // namespace desktoptest
