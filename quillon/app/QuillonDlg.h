#pragma once
// CQuillonDlg: the configuration program's main window. A captionless dialog shaped and
// painted by its skin, hosting the four setting pages in one rectangle, the page and profile
// buttons, OK, Cancel and Apply, the progress bar and the link and battery pictures.
//
// It is the dialog and the pages' host: it owns what the pages and the device code share
// (MainView: the images, the presence flags, the reconfigure and busy flags, and the controls
// that show them) and turns its messages and commands into requests of its device work
// (DeviceWork), whose one worker reaches the window only through one ordered channel: the
// watch's results through WatchPoster, the write paths' through PathPoster.

#include <functional>
#include <optional>

#include "platform/gdi/Image.h"
#include "platform/gdi/PackedBitmap.h"
#include "platform/ui/Dialog.h"
#include "quillon/app/DeviceWork.h"
#include "quillon/app/MainView.h"
#include "quillon/app/PathPoster.h"
#include "quillon/app/WatchPoster.h"
#include "quillon/app/WatchSetup.h"
#include "quillon/app/WindowChannel.h"
#include "quillon/app/WndRegion.h"
#include "quillon/controls/SkinTexts.h"
#include "quillon/pages/FolderMemory.h"
#include "quillon/pages/PageHost.h"

namespace app {

// System menu command of the about box (16..31 all open it).
constexpr UINT kAboutCommand = 16;

// The window text shown on the task bar: the system's own text as it stands, "Qiullon", and no
// slip for the program's name; keep it.
inline constexpr const char* kTaskbarTitle = "Qiullon";
// The optional skin mask, looked for in the current directory.
inline constexpr const char* kMaskFile = "Skin/MASKBackGround.bmp";

class CQuillonDlg : public CDialogEx, private pages::PageHost {
public:
  explicit CQuillonDlg(const WatchSetup& setup, CWnd* parent = nullptr);
  ~CQuillonDlg() override;

  // --- What tests and the program's driver look at ---
  bool TxPresent() const override { return view_.State().txPresent; }
  bool RxPresent() const override { return view_.State().rxPresent; }
  device::Image& TxImage() override { return view_.State().tx; }
  device::Image& RxImage() override { return view_.State().rx; }
  pages::KeySetting& KeyPage() { return view_.Pages().Key(); }
  pages::SensitivitySetting& SensitivityPage() { return view_.Pages().Sensitivity(); }
  pages::AdvancedSetting& AdvancedPage() { return view_.Pages().Advanced(); }
  pages::SystemSetting& SystemPage() { return view_.Pages().System(); }
  CWnd& Control(int id) { return *GetDlgItem(id); }
  bool Reconfigure() const { return view_.State().reconfigure; }
  bool Busy() const { return view_.State().busy; }
  // Nothing waits for the worker, the worker runs nothing and has left nothing for the window.
  bool WorkerIdle() const { return work_.Idle() && channel_.Empty(); }
  const CWndRegion& Region() const { return region_; }
  // Where the window is put when it opens (none: centred on the screen).
  std::optional<CPoint> placeAt;
  // Runs at the end of the window's initialisation.
  std::function<void(CQuillonDlg&)> onInitialized;

  // Ends the dialog after the worker has finished what it runs (OK, Cancel, Esc, close).
  void Close(int result);

protected:
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  LRESULT OnNcHitTest(CPoint screen) override;
  void OnSysCommand(UINT id, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;
  CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT ctlType) override;
  // Enter presses the default button (OK, 1018); Esc closes like Cancel.
  void OnOK() override {}
  void OnCancel() override { Close(IDCANCEL); }

private:
  void ApplySkinRegion();

  // --- PageHost ---
  device::ImageSteps& Steps() override { return view_.Pages(); }
  void SetReconfigure() override { view_.State().reconfigure = true; }
  void RequestFactoryReset() override { work_.Store(Request::FactoryReset); }

  WatchSetup setup_;
  pages::FolderMemory imageFolders_;
  MainView view_;
  gdi::PackedBitmap background_;   // the skin, bitmap 129
  controls::SkinTexts skinTexts_;  // its title, status and version lines, when translated
  CImage icon_;
  CWndRegion region_;
  WindowChannel channel_;  // outlives the worker, which uses it
  WatchPoster watchPoster_;
  PathPoster pathPoster_;
  DeviceWork work_;
};

// Posted by the worker after each request, so a loop waiting for it wakes up.
constexpr UINT kMsgWorkerDone = WM_APP + 1;
// Posted by the worker when the OK path is done: the window closes.
constexpr UINT kMsgCloseAfterOk = WM_APP + 2;
// Posted by the worker's channel when it queues steps for the window thread.
constexpr UINT kMsgRunSteps = WM_APP + 3;

}  // namespace app
