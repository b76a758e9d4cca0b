#pragma once
// CMonitorWnd: the monitor's one hidden window, through which everything arrives: device
// events and presence from the bridge, the configuration tool's messages, the tray icon's
// clicks, timers and message records for the on-screen display. It owns the working settings
// block and shares it with the configuration tool through the named mapping, and it runs the
// two worker threads (macros, device jobs).
//
// Its start-up (OnCreate) and shut-down (OnDestroy) follow a fixed order; the device events
// and their host actions live in MonitorActions.cpp, the tray and the tool's messages in
// MonitorTray.cpp.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brennic/actions/KeyFunctions.h"
#include "brennic/actions/MacroThread.h"
#include "brennic/actions/MediaFunctions.h"
#include "brennic/actions/MediaPlayers.h"
#include "brennic/actions/ProgramStarter.h"
#include "brennic/actions/TiltScroll.h"
#include "brennic/common/MonitorState.h"
#include "brennic/common/WindowTimers.h"
#include "brennic/device/DeviceBridge.h"
#include "brennic/device/DeviceJobThread.h"
#include "brennic/device/DeviceJobs.h"
#include "brennic/device/DeviceWatch.h"
#include "brennic/monitor/DeviceEventDispatcher.h"
#include "brennic/monitor/OsdLink.h"
#include "brennic/settings/AppPaths.h"
#include "brennic/settings/MouseSettings.h"
#include "brennic/settings/ProfileFiles.h"
#include "brennic/settings/SettingsBlock.h"
#include "brennic/settings/SharedSettings.h"
#include "platform/gdi/Surface.h"
#include "platform/sys/Clock.h"
#include "platform/input/InputInjector.h"
#include "platform/sys/NamedObject.h"
#include "platform/pointer/PointerSettings.h"
#include "platform/sys/RegistryStore.h"
#include "platform/ui/Wnd.h"

namespace brennic {

// What the window works with, made by the program (or a test) before the window.
// Said once in the trace when the monitor starts in a Wayland session.
inline constexpr const char* kWaylandFallbackTrace =
    "Wayland session: native Wayland programs are not visible through Xwayland; profiles are not "
    "switched by the foreground program, and tilting scrolls with horizontal wheel steps at the cursor";

struct MonitorSetup {
  AppPaths paths;
  DeviceBridge& bridge;
  sys::Clock& clock;
  input::InputInjector& keys;       // the window thread's input: keys, volume, tilt clicks and wheel
  input::InputInjector& macroKeys;  // MacroThread's input
  sys::RegistryStore& registry;
  pointer::PointerSettings& pointer;
  ProgramStarter& programs;
  // Texts 1002, 1003, 1004 of the language library ("" when it is missing).
  std::function<std::string(unsigned)> text;
  // The executable file name of a process ("" when it cannot be told).
  std::function<std::string(DWORD processId)> executableOf;
  std::shared_ptr<const gdi::Surface> trayIcon;
  FirmwareSource firmware = SensorFirmwareOfThisRun();
  // Open the configuration tool once started (command line "1").
  bool openToolAtStart = false;
  // The single-instance object; its file is made again when someone removes it, so a second
  // monitor started later still finds the first (null: not checked).
  sys::NamedMutex* instance = nullptr;
  // A Wayland session, with the monitor and the configuration tool in Xwayland. The X server
  // sees only the windows of X programs: the foreground program and the window under the cursor
  // of a native Wayland program are unknown to it (it keeps telling the last X window). So the
  // profile is not switched by the foreground program, and a tilt scrolls through the injector
  // at the cursor, whatever lies under it.
  bool waylandSession = false;
};

class CMonitorWnd : public CWnd,
                    private DeviceJobHost,
                    private DeviceEventActions,
                    private DeviceWatchHost,
                    private WindowTimers {
public:
  static constexpr const char* kClassName = "BrennicMonitor";

  explicit CMonitorWnd(MonitorSetup& setup);
  ~CMonitorWnd() override;

  // Creates the hidden window; false when the start-up refused (CreateError says why).
  bool CreateMonitorWindow();
  const std::string& CreateError() const { return createError_; }

  // --- For the window's thread and tests ---
  // Raises the configuration tool, or starts it; says in a message box when it is missing.
  void OnCustomizer();
  void OnApplyAllSetting(WPARAM firmwareRequest);
  // The shared block into the working block (checked first), and back; false when nothing
  // was copied.
  bool CopyIn();
  bool CopyOut();
  SettingsBlock Settings() const;
  const MonitorState& State() const { return state_; }
  const std::filesystem::path& ConfigPath() const { return configPath_; }
  bool TrayIconShown() const { return trayShown_; }

protected:
  int OnCreate(CREATESTRUCT* cs) override;
  void OnDestroy() override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* data) override;
  BOOL OnDeviceChange(UINT event, ULONG_PTR data) override { return TRUE; }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
  // Messages the job thread posts to the window, so everything that looks for other programs'
  // windows happens on the window's thread.
  static constexpr UINT kMsgTellTool = WM_APP + 1;  // wParam: the message for the tool
  static constexpr UINT kMsgShowProfile = WM_APP + 2;
  static constexpr UINT kMsgApplyDone = WM_APP + 3;
  static constexpr UINT kMsgJobFailed = WM_APP + 4;

  // DeviceJobHost, on the job thread.
  void FirmwareVersionRead(int version) override;
  void SettingsRead() override;
  void ShowProfile() override;
  void ApplyDone() override;
  void JobFailed() override;

  // WindowTimers, DeviceWatchHost.
  void StartTimer(UINT_PTR id, UINT ms) override { SetTimer(id, ms); }
  void StopTimer(UINT_PTR id) override { KillTimer(id); }
  void MouseConnected() override;
  void MouseRemoved() override;

  // --- Start and end (MonitorWnd.cpp) ---
  void StartDisplayPrograms();
  void CloseDisplayPrograms();
  void Presence(bool connected) override { watch_.Presence(connected); }
  void KeepInstanceLinked();

  // --- Tray and tool (MonitorTray.cpp) ---
  void AddTrayIcon();
  void RemoveTrayIcon();
  // Text 1004, and while the user may not open the mouse a second line that names its node and
  // the udev rule file (text 1006).
  std::string TrayTip() const;
  // Asks the bridge after an open whether the user was refused the mouse; the tip follows.
  void FollowAccess();
  // Says once on stderr when no notification area has taken the icon a while after it was
  // added: otherwise a monitor whose session has no tray runs without a sign.
  void CheckTrayIconShown();
  void OnSystrayNotify(WPARAM id, LPARAM mouseMessage);
  void ShowTrayMenu();
  // While the tray's menu or a box of the monitor is open, brings it to the front and says
  // true: the caller opens nothing more.
  bool RaiseTrayPopup();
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
  // The tray menu: open the tool (the default item), a separator, exit. The icon carries a
  // copy for notification areas that show menus themselves.
  [[nodiscard]] bool BuildTrayMenu(CMenu& menu) const;
  // Posts `message` (wParam 0, lParam 0) to the configuration tool's window when it is there.
  bool TellTool(UINT message);
  void ApplyCurrentMouseSettings();

  // --- Device events and actions (MonitorActions.cpp) ---
  void ScrollHorizontal(int direction) override;
  void ButtonAction(int button, bool press) override;
  // Stops the key and volume repeats and releases every key function still down, the most
  // recent first; with `stopMacro`, a playing macro also stops and lets go of what it holds.
  // For the moments after which no release can come from the mouse, or would come through
  // another profile's buttons: removal, a profile switch, a failed device job, the end.
  void ReleaseHeldInput(bool stopMacro);
  void RunProgram(int button) override;
  void OpenTool() override;
  void MediaAction(int code, bool release) override;
  void SwitchProfileByMouse(int profile) override;
  void SwitchProfileByProgram();
  void SettingChanged(const SettingChange& change) override;
  void ShowProfileOnDisplay();
  void ShowMacroOnDisplay(int button) override;
  void OnDisplayMessage(const std::string& text);
  HWND DisplayWindow() const;

  MonitorSetup& setup_;
  std::filesystem::path configPath_;
  SettingsBlock settings_{};
  SharedSettings shared_;
  OsdSetting osd_{};
  MonitorState state_;
  MouseSettings mouse_;
  ProfileFiles files_;
  MediaPlayers media_;
  MediaFunctions mediaKeys_{media_, setup_.keys, *this};
  KeyFunctions keys_{setup_.keys, setup_.clock, *this};
  TiltScroller tilt_;
  MacroPlayer player_;
  MacroThread macroThread_;
  DeviceJobs jobs_;
  DeviceJobThread jobThread_;
  DeviceEventDispatcher dispatcher_{*this};
  DeviceWatch watch_{setup_.bridge, state_, *this, jobThread_, *this};
  std::string createError_;
  bool trayShown_ = false;
  bool trayMissingSaid_ = false;
  bool popupOpen_ = false;  // the tray's menu or a box of the monitor
  std::string deniedNode_;  // the mouse's node the user may not open; "" while that is no problem
  bool threadsStarted_ = false;
  std::string instanceProblem_;  // the last one told, so a lasting one is told once
};

}  // namespace brennic
