/*
 * Loads the program icon once, as the dialog is initialised, and paints owner-drawn statics from
 * that copy.
 */
#include "quillon/app/AboutDlg.h"

#include "platform/gdi/Blend.h"
#include "platform/gdi/Resources.h"
#include "quillon/res/Dialogs.h"

namespace app {

CAboutDlg::CAboutDlg(CWnd* parent) : CDialogEx(res::kAboutDialogId, parent) {}

BOOL CAboutDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  if (auto bytes = gdi::ResourceTable::Program().Find("ICON", res::kIconId)) {
    // Done once per load, since a second pass would darken translucent pixels again: 200 at alpha
    // 128 becomes about 100, then 50.
    if (icon_.Load(*bytes) && icon_.HasAlpha()) gdi::PremultiplyAlpha(*icon_.Surface());
  }
  return TRUE;
}

// The icon static is owner-drawn: the program icon at its top-left corner.
void CAboutDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
  if (dis && dis->CtlType == ODT_STATIC && dis->pDC && !icon_.IsNull()) {
    icon_.Draw(dis->pDC, dis->rcItem.left, dis->rcItem.top);
    return;
  }
  CDialogEx::OnDrawItem(id, dis);
}

}  // namespace app
