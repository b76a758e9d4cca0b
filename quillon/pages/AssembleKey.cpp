#include "quillon/pages/AssembleKey.h"

#include "quillon/res/Dialogs.h"

namespace pages {

AssembleKey::AssembleKey(CWnd* parent) : CDialogEx(res::kAssembleKeyDialogId, parent) {}

BOOL AssembleKey::OnInitDialog() {
  CDialogEx::OnInitDialog();
  return TRUE;
}

BOOL AssembleKey::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == res::assemble::kCloseButton) {
    ResetResult();
    EndDialog(IDCANCEL);
    return TRUE;
  }
  return CDialogEx::OnCommand(wParam, lParam);
}

}  // namespace pages
