#pragma once
// The desktops the tests of the program in front run on, each a compositor (or an X server with
// its window manager) started in a DesktopFolder and ended with the object: KDE's kwin_wayland
// on its virtual backend, sway headless (heard through its IPC, or as a wlroots compositor
// that offers only its list of toplevels), GNOME Shell headless with our extension, and Xvfb
// with openbox. Null, with the reason, when one is not installed or does not start.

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
  // The game file that names the native program: its program name where the desktop tells the
  // process of a window; its application id where it tells only that.
  virtual std::string NativeGameFile() const { return kNativeProgram; }
  // Whether the desktop tells the process of a window (and so a Windows program's file).
  virtual bool TellsProcess() const { return true; }
  // The compositor ends (by its process id), and the monitor's display with it.
  virtual void End() = 0;
  // What the monitor's source says when it hears the compositor leave ("" for nothing).
  virtual std::string EndSaid() const = 0;
};

std::unique_ptr<Desktop> StartKWin(const DesktopFolder& folder, std::string* why);
// How the monitor hears sway: its IPC ($SWAYSOCK), or only the wlroots list of toplevels
// (the session's variables without $SWAYSOCK, as under another wlroots compositor).
enum class SwayHeard { kIpc, kToplevels };
std::unique_ptr<Desktop> StartSway(const DesktopFolder& folder, SwayHeard heard, std::string* why);
std::unique_ptr<Desktop> StartGnomeShell(const DesktopFolder& folder, std::string* why);
std::unique_ptr<Desktop> StartOpenbox(const DesktopFolder& folder, std::string* why);

}  // namespace desktoptest
