#pragma once
// CQuillonDlg: the configuration program's main window. A captionless dialog shaped and
// painted by its skin, hosting the four setting pages in one rectangle, the page and profile
// buttons, OK, Cancel and Apply, the progress bar and the link and battery pictures.
//
// It owns what the pages and the device code share: the TX and RX images, the presence flags
// as the window shows them, the worker's requests, the reconfigure and busy flags. Its device
// watch (DeviceWatch) keeps it in step with the devices; every device exchange runs on its one
// worker thread, which reaches the window only through one ordered channel
// (QuillonDlgDevices.cpp).

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Image.h"
#include "platform/gdi/PackedBitmap.h"
#include "platform/pointer/PointerSettings.h"
#include "platform/ui/Dialog.h"
#include "quillon/app/DeviceWatch.h"
#include "quillon/app/DeviceWorker.h"
#include "quillon/app/LinkDevices.h"
#include "quillon/app/RequestSlot.h"
#include "quillon/app/WindowChannel.h"
#include "quillon/app/WndRegion.h"
#include "quillon/controls/PngButton.h"
#include "quillon/controls/PngStatic.h"
#include "quillon/controls/SkinTexts.h"
#include "quillon/device/DeviceLink.h"
#include "quillon/device/ImageTransfer.h"
#include "quillon/pages/AdvancedSetting.h"
#include "quillon/pages/KeySetting.h"
#include "quillon/pages/PageHost.h"
#include "quillon/pages/SensitivitySetting.h"
#include "quillon/pages/SystemSetting.h"

namespace app {

// Timers of the main window.
constexpr UINT_PTR kBatteryTimer = 1;
constexpr UINT_PTR kIconTimer = 2;
constexpr UINT_PTR kProfileTimer = 3;

// System menu command of the about box (16..31 all open it).
constexpr UINT kAboutCommand = 16;

// The window text shown on the task bar.
inline constexpr const char* kTaskbarTitle = "Qiullon";
// The optional skin mask, looked for in the current directory.
inline constexpr const char* kMaskFile = "Skin/MASKBackGround.bmp";

// Where the devices are and how long things take. Tests shorten the timers or stop them
// (0: never fires) and give the device link a manual clock.
struct WatchSetup {
  hid::Backend& hid;
  sys::Clock& deviceClock;                  // protocol waits and the rescan's quiet time
  pointer::PointerSettings* pointer = nullptr;  // the system page's settings; none in tests
  UINT batteryPollMs = 60000;
  UINT iconMs = 1000;
  UINT profilePollMs = 200;
  // The user's settings store (the image files' last folder); none in tests.
  sys::RegistryStore* store = nullptr;
};

class CQuillonDlg : public CDialogEx,
                    private pages::PageHost,
                    private device::ImageSteps,
                    private device::ProgressView,
                    private device::OutcomeView,
                    private device::SystemSettingsStep {
public:
  explicit CQuillonDlg(const WatchSetup& setup, CWnd* parent = nullptr);
  ~CQuillonDlg() override;

  // --- What tests and the program's driver look at ---
  bool TxPresent() const override { return txPresent_; }
  bool RxPresent() const override { return rxPresent_; }
  device::Image& TxImage() override { return txImage_; }
  device::Image& RxImage() override { return rxImage_; }
  pages::KeySetting& KeyPage() { return keyPage_; }
  pages::SensitivitySetting& SensitivityPage() { return sensitivityPage_; }
  pages::AdvancedSetting& AdvancedPage() { return advancedPage_; }
  pages::SystemSetting& SystemPage() { return systemPage_; }
  CWnd& Control(int id) { return *GetDlgItem(id); }
  bool Reconfigure() const { return reconfigure_; }
  bool Busy() const { return busy_; }
  // Nothing waits for the worker, the worker runs nothing and has left nothing for the window.
  bool WorkerIdle() const { return requests_.Idle() && channel_.Empty(); }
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
  // --- Layout and commands (QuillonDlg.cpp) ---
  void LayOut();
  void ApplySkinRegion();
  void ShowPage(int pageButton);
  void SelectProfile(int profile);  // the profile 1 and 2 commands
  void SetProfileButtons(int profile);
  void OnApply();
  void OnOkButton();

  // --- The worker's requests and the watch's results (QuillonDlgDevices.cpp) ---
  void RunRequest(const RequestSlot::Taken& taken);
  // The status line under the pages: `text` ("" hides it); it gives way to the progress bar.
  void ShowStatusText(const std::string& text);
  // The last steps of a device's set-up: timers, system page, Apply and OK, key page, profile 1.
  void FinishSetUp();
  // The key page's profile name and the profile buttons for profile 1 or 2.
  void ShowProfile(int profile);
  // Any thread: the window holds a copy of `image` as the device's and fills the pages from it.
  void PostFill(device::DeviceKind kind, const device::Image& image);
  // Window thread: the device's pictures and the controls that need it.
  void ShowPresence(device::DeviceKind kind, bool present);
  // The watch's results, posted to the window thread in the order they come.
  class WatchPoster final : public WatchSink {
  public:
    explicit WatchPoster(CQuillonDlg& dlg) : dlg_(dlg) {}
    void PermissionProblem(const std::string& text) override;
    void Presence(device::DeviceKind kind, bool present) override;
    void ImageRead(device::DeviceKind kind, const device::Image& image) override;
    void ReceiverProfile(int profile) override;
    void SetUpDone(device::DeviceKind kind, int battery) override;
    void NoDevices() override;
    void BatteryChanged(device::DeviceKind kind, int level) override;
    void BatteryPolled(bool anyDevice) override;
    void ProfileSwitched(device::DeviceKind kind, int profile) override;

  private:
    CQuillonDlg& dlg_;
  };
  // What a write path starts from, copied on the window thread when the worker takes the
  // request: the images as the window holds them, the same with the pages collected, and the
  // reconfigure flag. The path works on the copies and hands them back through the channel.
  struct WriteSnapshot {
    device::Image tx{};
    device::Image rx{};
    device::Image collectedTx{};
    device::Image collectedRx{};
    bool reconfigure = false;
  };
  class WorkerSteps;
  using WritePath = device::PathResult (*)(device::TransferState&, device::WindowParts&);
  // None when there was no window to take the snapshot from.
  std::optional<device::PathResult> RunWritePath(WritePath path);
  WriteSnapshot TakeSnapshot();  // window thread
  void UpdateBatteryPicture();
  void ShowBattery(int pictureId);  // 0: none of the eight
  void StartTimers();
  void StopTimers();
  void EnableDeviceControls(bool enable);
  void OnDeviceChange();
  // Runs `fn` on the window thread behind the steps posted before it (at once when called
  // there) and waits for it.
  void OnWindowThread(const std::function<void()>& fn);

  // --- PageHost ---
  device::ImageSteps& Steps() override { return *this; }
  void SetReconfigure() override { reconfigure_ = true; }
  void RequestFactoryReset() override;
  // --- ImageSteps: the collect and fill steps of the four pages ---
  void CollectTx(device::Image& tx) override;
  void FillFromTx(const device::Image& tx) override;
  void CollectRx(device::Image& rx) override;
  void FillFromRx(const device::Image& rx) override;
  void FillFromResetRx(const device::Image& rx) override;
  // --- ProgressView, OutcomeView, SystemSettingsStep: the worker's write paths call them; the
  // boxes wait for the user's answer, the rest is posted ---
  void ShowProgress(bool visible) override;
  void SetProgress(int percent) override;
  void ShowWriteOutcome(bool success) override;
  void ShowDeviceBusy() override;
  void SystemToWindows() override;
  void SystemDefaults() override;

  WatchSetup setup_;
  device::DeviceLink link_;
  LinkDevices devices_;  // worker thread
  WatchPoster watchPoster_;
  DeviceWatch watch_;  // worker thread, but for its notification and stop calls

  // Members in the order of the window's data model.
  std::array<controls::PNGStatic, 12> statusPictures_;  // 1084..1095
  controls::CPNGButton applyButton_;
  controls::CPNGButton cancelButton_;
  controls::CPNGButton okButton_;
  controls::CPNGButton keyPageButton_;
  controls::CPNGButton systemPageButton_;
  controls::CPNGButton advancedPageButton_;
  controls::CPNGButton sensitivityPageButton_;
  controls::CPNGButton profile1Button_;
  controls::CPNGButton profile2Button_;
  pages::AdvancedSetting advancedPage_;
  pages::SystemSetting systemPage_;
  pages::SensitivitySetting sensitivityPage_;
  pages::KeySetting keyPage_;
  CProgressCtrl progress_;
  CStatic statusLine_;  // in the progress bar's place while no transfer runs
  CBrush statusBrush_;  // hollow: the line is drawn straight onto the skin
  CImage icon_;
  RequestSlot requests_;  // the request lock, the worker requests and the poll kind
  bool reconfigure_ = false;
  std::atomic<bool> busy_{false};
  // The battery levels and presence as the watch last reported them (window thread).
  int txBattery_ = 0;
  int rxBattery_ = 0;
  bool txPresent_ = false;
  bool rxPresent_ = false;
  int chargeStep_ = 0;
  device::Image txImage_{};
  device::Image rxImage_{};
  CWndRegion region_;

  gdi::PackedBitmap background_;  // the skin, bitmap 129
  controls::SkinTexts skinTexts_;  // its title, status and version lines, when translated
  pages::FolderMemory imageFolders_;
  bool timersRunning_ = false;
  WindowChannel channel_;  // outlives the worker, which uses it
  DeviceWorker worker_;
};

// Posted by the worker after each request, so a loop waiting for it wakes up.
constexpr UINT kMsgWorkerDone = WM_APP + 1;
// Posted by the worker when the OK path is done: the window closes.
constexpr UINT kMsgCloseAfterOk = WM_APP + 2;
// Posted by the worker's channel when it queues steps for the window thread.
constexpr UINT kMsgRunSteps = WM_APP + 3;

}  // namespace app
