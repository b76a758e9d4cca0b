#pragma once
// CMonitorApp: the monitor runs once per user session. The first instance holds the instance
// mutex for its whole life and creates the monitor's window; a second one, started with a
// command line beginning with "1", asks the first to open the configuration tool, and ends.

#include <memory>

#include "brennic/monitor/MonitorWnd.h"
#include "platform/sys/NamedObject.h"
#include "platform/ui/WinApp.h"

namespace brennic {

class CMonitorApp : public CWinApp {
public:
  // The exit codes of the program.
  static constexpr int kExitOk = 0;
  static constexpr int kExitFailed = 1;

  explicit CMonitorApp(MonitorSetup& setup);
  ~CMonitorApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // The window of the first instance (null in a second one, or before InitInstance).
  CMonitorWnd* Window() const { return wnd_.get(); }
  bool SecondInstance() const { return secondInstance_; }

private:
  MonitorSetup& setup_;
  std::unique_ptr<sys::NamedMutex> instance_;
  std::unique_ptr<CMonitorWnd> wnd_;
  bool secondInstance_ = false;
  int exitCode_ = kExitOk;
};

}  // namespace brennic
