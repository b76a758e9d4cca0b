/*
 * Asks one yes-or-no question over a background picture. OnInitDialog readies the picture and
 * buttons, OnPaint draws the picture and then both texts, and OnCommand stores the answer in
 * confirmed_ before it ends the dialog. The answer outlives the window, so it is read from the
 * object afterwards.
 */
#include "quillon/pages/WarnDialog.h"

#include "platform/ui/PaintDC.h"
#include "quillon/res/Dialogs.h"

namespace pages {

// The size is in tenths of a point: 150 is 15 points.
CWarnDialog::CWarnDialog(CWnd* parent) : CDialogEx(res::kWarnDialogId, parent) { font_.CreatePointFont(150, "楷体"); }

void CWarnDialog::DoDataExchange(CDataExchange* dx) {
  CDialogEx::DoDataExchange(dx);
  DDX_Control(dx, res::warn::kCancelButton, cancelButton_);
  DDX_Control(dx, res::warn::kOkButton, okButton_);
}

BOOL CWarnDialog::OnInitDialog() {
  // Must come first: the base call runs DoDataExchange, which binds the two buttons used below.
  CDialogEx::OnInitDialog();
  background_.LoadBitmap(res::kDialogBitmapId);
  // Only the captions show, over the button places of the background picture.
  for (controls::CAlphaButton* button : {&cancelButton_, &okButton_}) {
    button->fillAlpha = 0;
    button->frameAlpha = 0;
    button->ShowWindow(SW_SHOW);
  }
  return TRUE;
}

void CWarnDialog::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (background_.IsCreated()) {
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* old = source.SelectObject(&background_);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &source, 0, 0, SRCCOPY);
    source.SelectObject(old);
  }
  CFont* old = dc.SelectObject(&font_);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  // The offsets add up: the title starts at (10, 8), the message at (40, 88).
  client.top += 8;
  client.left += 10;
  dc.DrawText(sys::Translate(kWarningTitle), &client, DT_SINGLELINE | DT_END_ELLIPSIS);
  client.top += 80;
  client.left += 30;
  dc.SetTextColor(RGB(255, 255, 0));
  dc.DrawText(message_, &client, DT_SINGLELINE | DT_END_ELLIPSIS);
  dc.SelectObject(old);
}

LRESULT CWarnDialog::OnNcHitTest(CPoint screen) {
  const LRESULT hit = CDialogEx::OnNcHitTest(screen);
  // The buttons are windows of their own, so they still get their clicks.
  return hit == HTCLIENT ? LRESULT{HTCAPTION} : hit;
}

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
  // Enter and Esc arrive as IDOK and IDCANCEL, which match neither case above, so confirmed_ keeps
  // its value.
  return CDialogEx::OnCommand(wParam, lParam);
}

}  // namespace pages
