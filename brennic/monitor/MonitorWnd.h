#pragma once
// CMonitorWnd: the monitor's one hidden window. Everything arrives through it: device events
// and presence from the bridge, the configuration tool's messages, the tray icon's clicks,
// timers, and message records for the on-screen display. It hands each to the monitor's core
// (brennic/core/Monitor.h) and is the core's host: its timers, its queue, the other programs'
// windows, the tray icon (MonitorTray) and the configuration tool.

#include <cstdint>
#include <string>

#include "brennic/core/Monitor.h"
#include "brennic/core/MonitorHost.h"
#include "brennic/monitor/MonitorTray.h"
#include "platform/ui/Wnd.h"

namespace brennic {

class CMonitorWnd : public CWnd, private MonitorHost {
public:
  static constexpr const char* kClassName = "BrennicMonitor";
  // The bridge library's poster (HidLinkLibrary::Load): its messages into the window's queue,
  // from the library's thread.
  static void PostFromBridge(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

  explicit CMonitorWnd(MonitorSetup& setup);
  ~CMonitorWnd() override;

  // Creates the hidden window; false when the start-up refused (CreateError says why).
  bool CreateMonitorWindow();
  const std::string& CreateError() const { return createError_; }

  // --- For the window's thread and tests ---
  // Raises the configuration tool, or starts it; says in a message box when it is missing.
  void OnCustomizer();
  bool CopyIn() { return core_.CopyIn(); }
  bool CopyOut() { return core_.CopyOut(); }
  SettingsBlock Settings() const { return core_.Settings(); }
  const MonitorState& State() const { return core_.State(); }
  const std::filesystem::path& ConfigPath() const { return core_.ConfigPath(); }
  bool TrayIconShown() const { return tray_.Shown(); }

protected:
  int OnCreate(CREATESTRUCT* cs) override;
  void OnDestroy() override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* data) override;
  BOOL OnDeviceChange(UINT event, ULONG_PTR data) override { return TRUE; }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
  // MonitorHost.
  void StartTimer(UINT_PTR id, UINT ms) override { SetTimer(id, ms); }
  void StopTimer(UINT_PTR id) override { KillTimer(id); }
  void PostToSelf(UINT message, WPARAM wParam) override { PostMessage(message, wParam); }
  bool PostToProgram(const char* windowTitle, UINT message, WPARAM wParam, LPARAM lParam) override;
  void ShowTrayIcon(const std::string& deniedNode) override { tray_.Show(deniedNode); }
  void TrayAccessChanged(const std::string& deniedNode) override { tray_.SetDeniedNode(deniedNode); }
  void HideTrayIcon() override { tray_.Hide(); }
  void OpenTool() override { OnCustomizer(); }
  // Started from the launcher, it says in a desktop notification that it runs and waits.
  void WaitingForMouse() override;

  void OnSystrayNotify(WPARAM id, LPARAM mouseMessage);
  // While the tray's menu or a box of the monitor is open (each runs the message loop, and
  // the icon's clicks with it), brings it to the front and says true: the caller opens
  // nothing over it.
  bool RaiseOpenPopup();
  // Marks a box or the menu open for as long as it lives.
  class PopupOpen {
  public:
    explicit PopupOpen(bool& open) : open_(open) { open_ = true; }
    ~PopupOpen() { open_ = false; }
    PopupOpen(const PopupOpen&) = delete;
    PopupOpen& operator=(const PopupOpen&) = delete;

  private:
    bool& open_;
  };

  MonitorSetup& setup_;
  MonitorTray tray_;
  Monitor core_;
  std::string createError_;
  bool popupOpen_ = false;
};

}  // namespace brennic
