/*
 * Start-up first lets a named mutex decide whether this process is the first, and only then builds
 * the window and makes it the main one. Failures are traced and set the exit code; a second
 * instance keeps kExitOk.
 */
#include "brennic/monitor/MonitorApp.h"

#include "brennic/common/MonitorMessages.h"
#include "brennic/common/MonitorTrace.h"
#include "platform/ui/WindowQuery.h"

namespace brennic {

CMonitorApp::CMonitorApp(MonitorSetup& setup) : CWinApp("brennic"), setup_(setup) {}

CMonitorApp::~CMonitorApp() = default;

BOOL CMonitorApp::InitInstance() {
  // Only the first character counts: "10" asks for the tool just as "1" does.
  setup_.openToolAtStart = !m_lpCmdLine.empty() && m_lpCmdLine[0] == '1';

  bool existed = false;
  std::string error;
  // Said once, so that the folder the monitor and its peers meet in can be found.
  std::string fallback;
  if (sys::NamedObjectFolder(nullptr, &fallback) && !fallback.empty()) trace.Diagnostic(fallback);
  instance_ = sys::NamedMutex::Create(kInstanceMutexName, &existed, &error);
  if (!instance_) {
    trace.Diagnostic("cannot start: " + error);
    exitCode_ = kExitFailed;
    return FALSE;
  }
  if (existed) {
    instance_.reset();
    secondInstance_ = true;
    if (setup_.openToolAtStart) {
      // Posted, so this process does not wait for the first one; if no window is found, the
      // request is dropped.
      if (HWND first = ::FindWindow(nullptr, kMonitorWindowTitle)) ::PostMessage(first, WM_COMMAND, ID_CUSTOMIZER, 0);
    }
    return FALSE;
  }

  setup_.instance = instance_.get();
  wnd_ = std::make_unique<CMonitorWnd>(setup_);
  if (!wnd_->CreateMonitorWindow()) {
    trace.Diagnostic("cannot start: " + wnd_->CreateError());
    wnd_.reset();
    exitCode_ = kExitFailed;
    return FALSE;
  }
  m_pMainWnd = wnd_.get();
  return TRUE;
}

int CMonitorApp::ExitInstance() {
  // Reverse of start-up: the pointer is cleared before its window dies, and the mutex goes last
  // because setup_.instance points to it.
  m_pMainWnd = nullptr;
  wnd_.reset();
  instance_.reset();
  return exitCode_;
}

}  // namespace brennic
