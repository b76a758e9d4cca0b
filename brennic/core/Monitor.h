#pragma once
// Monitor: the tray monitor without its window. It owns the working settings block and shares
// it with the configuration tool through the named mapping, the profile files and config.ini,
// the host actions of the device events, the two worker threads (macros, device jobs), the
// mouse's presence and the rules of the timers. The window it runs in hands it what arrives
// (device events, the tool's messages, timers, what the session sends) and is its host
// (MonitorHost): timers, its own queue, other programs' windows, the tray icon.
//
// Start and Stop follow a fixed order. Everything runs on the window's thread except the
// DeviceJobHost side, which the job thread calls and which reaches the window's thread through
// the host's queue, never waiting for it. The device events and their host actions live in
// MonitorActions.cpp.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "brennic/actions/KeyFunctions.h"
#include "brennic/actions/MacroThread.h"
#include "brennic/actions/MediaFunctions.h"
#include "brennic/actions/MediaPlayers.h"
#include "brennic/actions/ProgramStarter.h"
#include "brennic/actions/TiltScroll.h"
#include "brennic/common/MonitorMessages.h"
#include "brennic/common/MonitorState.h"
#include "brennic/core/DeviceActions.h"
#include "brennic/core/DeviceJobThread.h"
#include "brennic/core/DeviceWatch.h"
#include "brennic/core/ForegroundProgram.h"
#include "brennic/core/MonitorHost.h"
#include "brennic/core/OsdLink.h"
#include "brennic/device/DeviceBridge.h"
#include "brennic/device/DeviceJobs.h"
#include "brennic/res/TrayIconImage.h"
#include "brennic/settings/AppPaths.h"
#include "brennic/settings/MouseSettings.h"
#include "brennic/settings/ProfileFiles.h"
#include "brennic/settings/SettingsBlock.h"
#include "brennic/settings/SharedSettings.h"
#include "platform/gdi/Surface.h"
#include "platform/input/InputInjector.h"
#include "platform/pointer/PointerSettings.h"
#include "platform/sys/Clock.h"
#include "platform/sys/NamedObject.h"
#include "platform/sys/RegistryStore.h"

namespace brennic {

// Said once in the trace when the monitor starts in a Wayland session.
inline constexpr const char* kWaylandFallbackTrace =
    "Wayland session: native Wayland programs are not visible through Xwayland; profiles are not "
    "switched by the foreground program, and tilting scrolls with horizontal wheel steps at the cursor";

// What the monitor works with, made by the program (or a test) before it.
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
  TrayIconSet trayIcon;
  FirmwareSource firmware = SensorFirmwareOfThisRun();
  // Open the configuration tool once started (command line "1").
  bool openToolAtStart = false;
  // Started by the user from the launcher (--from-launcher), not the session's autostart.
  bool fromLauncher = false;
  // The single-instance object; its file is made again when someone removes it, so a second
  // monitor started later still finds the first (null: not checked).
  sys::NamedMutex* instance = nullptr;
  // A Wayland session, with the monitor and the configuration tool in Xwayland. The X server
  // sees only the windows of X programs: the foreground program and the window under the cursor
  // of a native Wayland program are unknown to it (it keeps telling the last X window). So the
  // profile is not switched by the foreground program, and a tilt scrolls through the injector
  // at the cursor, whatever lies under it.
  bool waylandSession = false;
  // Which program is in front, for the foreground timer. Null: the window system's foreground
  // window through `executableOf`, and none in a Wayland session.
  ForegroundProgram* foreground = nullptr;
  // The desktop's source of the program in front (FrontSourceChoice.h), when `foreground` is
  // null; its changes come through Monitor::OnFrontChanged.
  focus::FrontProgramSource* front = nullptr;
};

// What the session sends the monitor beside the mouse and the tool.
struct DisplayMessage {  // a text for the on-screen display (WM_COPYDATA, OsdLink.h)
  std::string text;
};
struct AppCommand {  // an application command (WM_APPCOMMAND: lParam >> 16, the device bits off)
  unsigned command;
};
using SessionEvent = std::variant<DisplayMessage, AppCommand>;

// What a device job hands back to the window's thread (the job thread posts it).
enum class JobReport : WPARAM {
  kSettingsRead = 1,  // the full read is saved and shared: the tool hears of it (1254)
  kShowProfile,       // the current profile to the display
  kApplyDone,         // a write job has ended: the tool may enable its buttons (1256)
  kFailed,            // an exchange failed: nothing held down may stay down
};

class Monitor final : private DeviceJobHost, private DeviceWatchHost {
public:
  // The core's own message in the host's queue: wParam a JobReport.
  static constexpr UINT kJobReportMessage = WM_APP + 1;
  // Posted by the desktop's source of the program in front (MonitorSetup::front) when another
  // program came to the front; the window hands it to OnFrontChanged.
  static constexpr UINT kFrontChangedMessage = WM_APP + 2;

  Monitor(MonitorSetup& setup, MonitorHost& host);
  ~Monitor() override;
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  // Loads the settings, shares them, starts the threads, opens the mouse for `window` (where
  // the bridge posts its events and the first player's commands go) and starts the display
  // programs. False, with the reason in `error`, when the monitor must not run.
  [[nodiscard]] bool Start(HWND window, std::string* error);
  // Lets go of held input, tells the mouse the host is going, ends the threads, closes the
  // mouse, the tool and the display programs; then stops sharing. Once.
  void Stop();

  // --- What arrives, on the window's thread ---
  void OnDeviceEvent(const DeviceEvent& event);
  // The configuration tool's 1224 (wParam: the firmware request), 1226 and 1227.
  void OnToolMessage(UINT message, WPARAM wParam);
  // False for a timer that is not the core's.
  bool OnTimer(UINT_PTR id);
  void OnSessionEvent(const SessionEvent& event);
  void OnJobReport(JobReport report);
  // Another program came to the front: the profile follows at once, as the foreground timer
  // would at its next tick (while the mouse is there).
  void OnFrontChanged();

  // The shared block into the working block (checked first), and back; false when nothing
  // was copied.
  bool CopyIn();
  bool CopyOut();
  SettingsBlock Settings() const;
  const MonitorState& State() const { return state_; }
  const std::filesystem::path& ConfigPath() const { return configPath_; }

private:
  // DeviceJobHost, on the job thread.
  void FirmwareVersionRead(int version) override;
  void SettingsRead() override;
  void ShowProfile() override;
  void ChangesWritten() override;
  void ApplyDone() override;
  void JobFailed() override;

  // DeviceWatchHost.
  void MouseConnected() override;
  void MouseRemoved() override;

  // The ways to the working block, each under the settings lock for the one access: `read` on
  // the current profile (its result, or none while there is no current profile), `read` on the
  // block, `change` on the block.
  template <class Read>
  auto FromCurrentProfile(Read read) const -> std::optional<std::invoke_result_t<Read, const ProfileRecord&>> {
    return ReadSettings([&](const SettingsBlock& settings) -> std::optional<std::invoke_result_t<Read, const ProfileRecord&>> {
      const ProfileRecord* profile = CurrentProfile(settings);
      if (!profile) return std::nullopt;
      return read(*profile);
    });
  }
  template <class Read>
  decltype(auto) ReadSettings(Read read) const {
    std::lock_guard lock(state_.settingsLock);
    return read(std::as_const(settings_));
  }
  template <class Change>
  decltype(auto) ChangeSettings(Change change) {
    std::lock_guard lock(state_.settingsLock);
    return change(settings_);
  }
  // Button 1..15 of the current profile.
  std::optional<ButtonRecord> ButtonOf(int button) const {
    return FromCurrentProfile([&](const ProfileRecord& p) { return p.buttons[button - 1]; });
  }

  // --- Start and end (Monitor.cpp) ---
  void StartDisplayPrograms();
  void CloseDisplayPrograms();
  void KeepInstanceLinked();
  // Asks the bridge after an open whether the user was refused the mouse; the tray follows.
  void FollowAccess();
  bool TellTool(UINT message) { return host_.PostToProgram(kToolWindowTitle, message, 0, 0); }
  bool TellDisplay(WPARAM what, LPARAM lParam = 0) {
    return host_.PostToProgram(kDisplayWindowTitle, UM_OSD_SHOW, what, lParam);
  }
  void OnApplyAllSetting(WPARAM firmwareRequest);
  void ApplyCurrentMouseSettings();

  // --- Device events and actions (MonitorActions.cpp) ---
  void ScrollHorizontal(int direction);
  void Button(int button, bool press);
  // Stops the key and volume repeats and releases every key function still down, the most
  // recent first; with `stopMacro`, a playing macro also stops and lets go of what it holds.
  // For the moments after which no release can come from the mouse, or would come through
  // another profile's buttons: removal, a profile switch, a failed device job, the end.
  void ReleaseHeldInput(bool stopMacro);
  void RunProgram(int button);
  void Media(int code, bool release);
  void SwitchProfileByMouse(int profile);
  void SwitchProfileByProgram();
  void SettingChanged(const SettingChange& change);
  // The registry's and the session's pointer settings of the profile that is now current.
  void ProfileSettingsToSession(int profile);
  void ShowProfileOnDisplay();
  void ShowMacroOnDisplay(int button);
  void OnDisplayMessage(const std::string& text);

  MonitorSetup& setup_;
  MonitorHost& host_;
  std::filesystem::path configPath_;
  SettingsBlock settings_{};
  SharedSettings shared_;
  OsdSetting osd_{};
  MonitorState state_;
  MouseSettings mouse_;
  ProfileFiles files_;
  MediaPlayers media_;
  MediaFunctions mediaKeys_{media_, setup_.keys, host_};
  KeyFunctions keys_{setup_.keys, setup_.clock, host_};
  TiltScroller tilt_;
  MacroPlayer player_;
  MacroThread macroThread_;
  DeviceJobs jobs_;
  DeviceJobThread jobThread_;
  DeviceWatch watch_{setup_.bridge, state_, host_, jobThread_, *this};
  std::unique_ptr<ForegroundProgram> ownForeground_;  // when the setup gives none
  ForegroundProgram& foreground_;
  std::string frontTold_;  // the program in front the trace named last
  std::string deniedNode_;  // the mouse's node the user may not open; "" while that is no problem
  bool threadsStarted_ = false;
  std::string instanceProblem_;  // the last one told, so a lasting one is told once
};

}  // namespace brennic
