/*
 * Keeps the process's application object in one atomic pointer and runs it: AfxWinMain records the
 * thread id, calls InitInstance and starts the loop when that succeeds; on both paths ExitInstance
 * supplies the result.
 */
#include "platform/ui/WinApp.h"

#include <atomic>

#include "platform/ui/Desktop.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Messages.h"

namespace {
std::atomic<CWinApp*> currentApp{nullptr};
}

CWinApp::CWinApp(const char* appName) {
  if (appName) m_pszAppName = appName;
  m_bAutoDelete = false;
  currentApp.store(this);
}

CWinApp::~CWinApp() {
  CWinApp* self = this;
  // Clears the pointer if it still names this object, so destroying an older one leaves a newer
  // one registered.
  currentApp.compare_exchange_strong(self, nullptr);
}

CWinApp* AfxGetApp() { return currentApp.load(); }

int CWinApp::Run() {
  exitCode_ = static_cast<int>(PumpMessages());
  return ExitInstance();
}

int AfxWinMain(CWinApp& app) {
  app.m_nThreadID = ui::GetCurrentThreadId();
  if (!app.InitInstance()) return app.ExitInstance();
  return app.Run();
}
