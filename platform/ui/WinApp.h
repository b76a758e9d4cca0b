#pragma once
// The application object: InitInstance sets the program up (often running its main dialog
// modally and returning FALSE), Run is the message loop of the main thread until WM_QUIT,
// ExitInstance's result is the program's exit code.

#include <string>

#include "platform/ui/Thread.h"

class CWinApp : public CWinThread {
public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  BOOL InitInstance() override { return TRUE; }
  int Run() override;
  int ExitInstance() override { return exitCode_; }

  std::string m_pszAppName;
  std::string m_lpCmdLine;

private:
  int exitCode_ = 0;
};

// The application object of the process (the one most recently constructed), or null.
CWinApp* AfxGetApp();
// Runs the application on the calling thread: InitInstance, then the loop when it says so.
int AfxWinMain(CWinApp& app);
