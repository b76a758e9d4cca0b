#include "quillon/app/QuillonApp.h"

namespace app {

CQuillonApp::CQuillonApp(const WatchSetup& setup, std::function<void(CQuillonDlg&)> onMainWindow,
                         std::optional<CPoint> placeAt)
    : CWinApp("Quillon"), setup_(setup), onMainWindow_(std::move(onMainWindow)), placeAt_(placeAt) {}

BOOL CQuillonApp::InitInstance() {
  CWinApp::InitInstance();
  {
    CQuillonDlg dialog(setup_);
    dialog.placeAt = placeAt_;
    dialog.onInitialized = onMainWindow_;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
  }
  // The dialog has ended: no message loop follows, the program ends.
  return FALSE;
}

}  // namespace app
