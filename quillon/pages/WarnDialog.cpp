#include "quillon/pages/WarnDialog.h"

#include "quillon/res/Dialogs.h"

namespace pages {

CWarnDialog::CWarnDialog(CWnd* parent) : CDialogEx(res::kWarnDialogId, parent) {}

BOOL CWarnDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case res::warn::kOkButton:
        confirmed_ = true;
        EndDialog(IDOK);
        return TRUE;
      case res::warn::kCancelButton:
        confirmed_ = false;
        EndDialog(IDCANCEL);
        return TRUE;
      default: break;
    }
  }
  return CDialogEx::OnCommand(wParam, lParam);
}

}  // namespace pages
