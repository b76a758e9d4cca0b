#pragma once
// CQuillonApp: the configuration program's application object. InitInstance runs the main
// window modally; when it closes, the program ends.

#include <functional>

#include "platform/ui/WinApp.h"
#include "quillon/app/QuillonDlg.h"

namespace app {

class CQuillonApp : public CWinApp {
public:
  // `onMainWindow` runs once the main window has initialised (the program's driver and its
  // device notifications start there).
  CQuillonApp(const WatchSetup& setup, std::function<void(CQuillonDlg&)> onMainWindow,
              std::optional<CPoint> placeAt = std::nullopt);

  BOOL InitInstance() override;

private:
  WatchSetup setup_;
  std::function<void(CQuillonDlg&)> onMainWindow_;
  std::optional<CPoint> placeAt_;
};

}  // namespace app
