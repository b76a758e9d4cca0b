#pragma once
// CAboutDlg: the about box, opened from the main window's system menu.

#include "platform/gdi/Image.h"
#include "platform/ui/Dialog.h"

namespace app {

class CAboutDlg : public CDialogEx {
public:
  explicit CAboutDlg(CWnd* parent = nullptr);

protected:
  BOOL OnInitDialog() override;
  void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;

private:
  CImage icon_;
};

}  // namespace app
