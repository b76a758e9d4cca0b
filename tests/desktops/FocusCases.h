#pragma once
// The cases every desktop runs, once its compositor is up (FocusCases.cpp): each test program
// defines StartDesktop for its own compositor, started once for all its cases.

#include <memory>
#include <string>
#include <vector>

#include "tests/desktops/DesktopSupport.h"

namespace desktoptest {

class Desktop {
public:
  virtual ~Desktop() = default;
  // What a program of the desktop is started with (its displays, runtime folder, bus).
  virtual std::vector<std::string> ClientEnvironment() const = 0;
  // What the monitor is started with, as the session's login would set it.
  virtual std::vector<std::string> MonitorEnvironment() const = 0;
  // Where the native programs are Wayland ones (weston-terminal); else X ones (xmessage).
  virtual bool Wayland() const { return true; }
  // The compositor ends (by its process id).
  virtual void End() = 0;
  // Where the monitor's display is the compositor's (Xwayland), the monitor ends with it.
  virtual bool DisplayEndsWithIt() const { return true; }
  // What the monitor says once when the compositor has gone ("" for nothing).
  virtual std::string EndSaid() const = 0;
};

// Null, with the reason, when the compositor is not installed or does not start.
std::unique_ptr<Desktop> StartDesktop(const DesktopFolder& folder, std::string* why);

}  // namespace desktoptest
