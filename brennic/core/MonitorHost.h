#pragma once
// What the monitor's core asks of the window it runs in: its timers, its own queue, the windows
// of other programs, the tray icon and the configuration tool. CMonitorWnd is the one host of
// the program; a test may be another.

#include <string>

#include "brennic/common/WindowTimers.h"
#include "platform/ui/Defs.h"

namespace brennic {

class MonitorHost : public WindowTimers {
public:
  // Puts `message` in the window's own queue, from any thread and without waiting; the window
  // hands the core's own messages back to it (Monitor::OnJobReport).
  virtual void PostToSelf(UINT message, WPARAM wParam) = 0;
  // Posts to the window of another program, found by its title at each call; false when
  // there is none (or the post was refused).
  virtual bool PostToProgram(const char* windowTitle, UINT message, WPARAM wParam, LPARAM lParam) = 0;

  // The tray icon: added (nothing when it shows already), with `deniedNode` the mouse's node
  // the user may not open ("" while that is no problem) for its tip.
  virtual void ShowTrayIcon(const std::string& deniedNode) = 0;
  // The node changed; an icon that shows follows it in its tip.
  virtual void TrayAccessChanged(const std::string& deniedNode) = 0;
  virtual void HideTrayIcon() = 0;

  // Raises the configuration tool, or starts it.
  virtual void OpenTool() = 0;
  // The monitor started and found no mouse (nor one the user may not open): it runs with no
  // icon until one comes, and the user who started it may be told so.
  virtual void WaitingForMouse() = 0;
};

}  // namespace brennic
