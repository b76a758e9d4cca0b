/*
 * Runs the main window from initialisation to close on the window thread. Buttons, timers and
 * device changes become requests stored with the worker; its results come back as channel steps,
 * which a posted message makes WindowProc run. Page and profile switches are handled at once,
 * without the worker. Closing depends on order: the timers and the worker stop first, then the
 * steps still queued run, and only then does the dialog end.
 */
#include "quillon/app/QuillonDlg.h"

#include "platform/gdi/Blend.h"
#include "platform/gdi/Resources.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PaintDC.h"
#include "quillon/app/AboutDlg.h"
#include "quillon/res/Dialogs.h"

namespace app {

namespace {

using namespace res::mainwnd;

constexpr CSize kSkinSize{1000, 750};

}  // namespace

CQuillonDlg::CQuillonDlg(const WatchSetup& setup, CWnd* parent)
    : CDialogEx(res::kMainDialogId, parent),
      setup_(setup),
      imageFolders_(setup.store),
      view_(*this, setup_),
      channel_([this] {
        // Read at each call, not at construction: before the window exists the handle is null and
        // the channel is told that nothing was posted.
        HWND h = m_hWnd;
        return h && ::PostMessage(h, kMsgRunSteps, 0, 0);
      }),
      watchPoster_(channel_, view_),
      pathPoster_(channel_, view_),
      work_(
          setup_, watchPoster_, pathPoster_, view_.State().busy,
          [this] {
            if (HWND h = m_hWnd) ::PostMessage(h, kMsgWorkerDone, 0, 0);
          },
          [this] { PostMessage(kMsgCloseAfterOk); }) {
  if (auto bytes = gdi::ResourceTable::Program().Find("ICON", res::kIconId)) {
    if (icon_.Load(*bytes) && icon_.HasAlpha()) gdi::PremultiplyAlpha(*icon_.Surface());
  }
}

// Covers a dialog that goes away without Close or OnDestroy. Stop can therefore be called up to
// three times on one window.
CQuillonDlg::~CQuillonDlg() { work_.Stop(); }

void CQuillonDlg::DoDataExchange(CDataExchange* dx) {
  CDialogEx::DoDataExchange(dx);
  view_.Exchange(dx);
}

BOOL CQuillonDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();

  if (auto about = Desktop()->Resources().String(res::kAboutMenuStringId); about && !about->empty()) {
    if (CMenu* menu = GetSystemMenu(FALSE)) {
      menu->AppendMenu(MF_SEPARATOR);
      menu->AppendMenu(MF_STRING, kAboutCommand, *about);
    }
  }
  SetIcon(&icon_, TRUE);
  SetIcon(&icon_, FALSE);

  view_.LayOut(*this, imageFolders_);

  SetWindowText(kTaskbarTitle);
  ApplySkinRegion();
  // After the mask has gone: the two full-size bitmaps are never held at once.
  if (auto skin = gdi::PackedBitmap::LoadBitmap(res::kBackgroundBitmapId)) background_ = std::move(*skin);
  skinTexts_.Load(res::kBackgroundBitmapId);
  if (placeAt) SetWindowPos(nullptr, placeAt->x, placeAt->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  // Stored before the worker starts, so a rescan is already waiting when it first looks for work.
  work_.Store(Request::Rescan);
  work_.Start();
  if (onInitialized) onInitialized(*this);
  return TRUE;
}

void CQuillonDlg::ApplySkinRegion() {
  CBitmap mask;
  // Without a mask the window keeps its rectangle and region_ its initial size, and OnPaint
  // chooses the skin size accordingly.
  if (!LoadSkinMask(mask, kMaskFile, res::kMaskBitmapId)) return;
  std::optional<CRgn> shape = region_.BitmapToRegion(mask);
  // The window takes the mask's size even when no region came out of it.
  SetWindowPos(nullptr, 0, 0, region_.width, region_.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (shape) SetWindowRgn(&*shape, TRUE);
}

void CQuillonDlg::OnPaint() {
  CPaintDC dc(this);
  if (GetStyle() & WS_MINIMIZE) {
    CRect client;
    GetClientRect(&client);
    if (!icon_.IsNull()) {
      // Centres the icon, with an odd remainder rounded up: a 37 pixel client and a 32 pixel icon
      // give (37 - 32 + 1) / 2 = 3.
      icon_.Draw(&dc, (client.Width() - icon_.GetWidth() + 1) / 2, (client.Height() - icon_.GetHeight() + 1) / 2);
    }
    return;
  }
  // The mask's size when one was loaded, otherwise 1000 by 750.
  const CSize skin = region_.width > 0 ? CSize(region_.width, region_.height) : kSkinSize;
  background_.Draw(dc, 0, 0, CRect(CPoint(0, 0), skin));
  skinTexts_.Draw(dc, CPoint(0, 0));
}

LRESULT CQuillonDlg::OnNcHitTest(CPoint screen) {
  const LRESULT hit = CDialogEx::OnNcHitTest(screen);
  // The skin is the frame: the window is dragged by any point no control covers.
  return hit == HTCLIENT ? LRESULT{HTCAPTION} : hit;
}

void CQuillonDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // The low four bits of a system command are reserved for the system, so they are masked off:
  // 0x001F & 0xFFF0 is 0x0010, the about command.
  if ((id & 0xFFF0) == kAboutCommand) {
    CAboutDlg about(this);
    about.DoModal();
    return;
  }
  CDialogEx::OnSysCommand(id, lParam);
}

LRESULT CQuillonDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DEVICECHANGE: work_.DeviceChanged(); break;  // then the default processing
    case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(&icon_);
    case kMsgWorkerDone: return 0;
    case kMsgCloseAfterOk: Close(IDOK); return 0;
    case kMsgRunSteps: channel_.RunPending(); return 0;
    case WM_CLOSE: Close(IDCANCEL); return 0;
    default: break;
  }
  return CDialogEx::WindowProc(msg, wParam, lParam);
}

BOOL CQuillonDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only clicks sent by a control are handled here; lParam is the control's handle and is zero for
  // menu commands.
  if (HIWORD(wParam) != BN_CLICKED || !lParam) return CDialogEx::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case kKeyPageButton:
    case kAdvancedPageButton:
    case kSensitivityPageButton: view_.ShowPage(LOWORD(wParam)); return TRUE;
    case kSystemPageButton:
      view_.ShowPage(kSystemPageButton);
      // The page is filled from the system's current settings each time it is opened, as they can
      // change outside this program.
      SystemPage().SystemFromWindows();
      return TRUE;
    case kProfile1Button: view_.SelectProfile(1); return TRUE;
    case kProfile2Button: view_.SelectProfile(2); return TRUE;
    case kApplyButton: work_.Store(Request::Apply); return TRUE;
    case kOkButton:
      // The write runs on the worker; the window takes no input until it closes.
      EnableWindow(FALSE);
      // The dialog does not end here: the worker posts kMsgCloseAfterOk when the path is done.
      work_.Store(Request::Ok);
      return TRUE;
    case kCancelButton: Close(IDCANCEL); return TRUE;
    default: return CDialogEx::OnCommand(wParam, lParam);
  }
}

// The two polls reach the devices, so they go to the worker; the battery picture needs only what
// the window already holds.
void CQuillonDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case kBatteryTimer: work_.StorePoll(PollKind::Battery); return;
    case kProfileTimer: work_.StorePoll(PollKind::Profile); return;
    case kIconTimer: view_.UpdateBatteryPicture(); return;
    default: CDialogEx::OnTimer(id);
  }
}

CBrush* CQuillonDlg::OnCtlColor(CDC* dc, CWnd* control, UINT ctlType) {
  if (ctlType == CTLCOLOR_STATIC) {
    if (CBrush* brush = view_.StatusLineColours(dc, control)) return brush;
  }
  return CDialogEx::OnCtlColor(dc, control, ctlType);
}

void CQuillonDlg::Close(int result) {
  // Stopped first so that no timer stores another poll while the worker is ending.
  view_.StopTimers();
  work_.Stop();
  channel_.RunPending();  // the worker's last steps, before the window goes
  EndDialog(result);
}

void CQuillonDlg::OnDestroy() {
  // The worker ends before the channel closes, so it never works against a closed channel.
  work_.Stop();
  channel_.Close();
  CDialogEx::OnDestroy();
}

}  // namespace app
