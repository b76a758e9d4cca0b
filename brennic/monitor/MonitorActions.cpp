// Device events and the host actions they call for: keys with typematic repeat, macros,
// programs, media players and volume, tilt scrolling, settings the mouse changed by itself, and
// the current profile, switched by the mouse or by the program in the foreground.

#include <algorithm>
#include <mutex>

#include "brennic/common/MonitorMessages.h"
#include "brennic/common/MonitorTrace.h"
#include "brennic/monitor/MonitorWnd.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Text.h"
#include "platform/ui/WindowQuery.h"

namespace brennic {

namespace {

// The file name of a path written with either separator.
std::string_view FileNameOf(std::string_view path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// --- Tilt and the configuration tool ---

void CMonitorWnd::ScrollHorizontal(int direction) {
  int steps = 0;
  {
    std::lock_guard lock(state_.settingsLock);
    if (const ProfileRecord* p = CurrentProfile(settings_)) steps = p->TiltSpeed;
  }
  if (setup_.waylandSession || (setup_.front && !setup_.front->SeesWindowUnderPointer())) {
    tilt_.WheelHorizontal(direction, steps);
  } else {
    tilt_.ScrollHorizontal(direction, steps);
  }
}

void CMonitorWnd::OpenTool() { PostMessage(WM_COMMAND, ID_CUSTOMIZER); }

// --- Buttons ---

void CMonitorWnd::ButtonAction(int button, bool press) {
  ButtonRecord record;
  {
    std::lock_guard lock(state_.settingsLock);
    const ProfileRecord* p = CurrentProfile(settings_);
    if (!p) return;
    record = p->buttons[button - 1];
  }
  if (record.type == kFunctionKey) {
    const std::uint32_t keyValue = KeyFunctions::KeyValueOf(record);
    if (press) {
      keys_.Press(keyValue);
    } else {
      keys_.Release(keyValue);
    }
  } else if (record.type == kFunctionMacro && press) {
    (void)macroThread_.StartOrStop(record);  // refused only once the monitor ends
  }
}

void CMonitorWnd::ReleaseHeldInput(bool stopMacro) {
  keys_.ReleaseAll();
  mediaKeys_.StopVolumeRepeat();
  if (stopMacro) macroThread_.Stop();
}

void CMonitorWnd::RunProgram(int button) {
  std::string path;
  {
    std::lock_guard lock(state_.settingsLock);
    const ProfileRecord* p = CurrentProfile(settings_);
    if (!p || p->buttons[button - 1].type != kFunctionRunProgram) return;
    path = FieldText(p->buttons[button - 1].program);
  }
  // The path comes from the settings: it is opened as a path, never read by a shell.
  if (!path.empty()) (void)setup_.programs.Open(path);  // a program that does not start is not reported
}

// --- Media ---

void CMonitorWnd::MediaAction(int code, bool release) {
  int player = 0;
  {
    std::lock_guard lock(state_.settingsLock);
    if (const ProfileRecord* p = CurrentProfile(settings_)) player = p->MediaOption;
  }
  mediaKeys_.Action(code, release, player);
}

// --- Profiles and settings ---

void CMonitorWnd::SwitchProfileByMouse(int profile) {
  // The buttons held now would be let go through the new profile's functions. A macro plays
  // on: it lets go of its own keys.
  ReleaseHeldInput(false);
  {
    std::lock_guard lock(state_.settingsLock);
    settings_.currentProfile = profile;
  }
  // File failures are not reported: the switch stands, the display shows the old text.
  (void)sys::WriteProfileString(configPath_, kOsdDataSection, kOsdMessageKey, "Profile " + std::to_string(profile + 1));
  (void)files_.WriteCurrentProfile(profile);
  (void)CopyOut();  // a tool not running reads the files instead
  {
    std::lock_guard lock(state_.settingsLock);
    (void)mouse_.WriteMouseRegistry(settings_.profiles[profile]);  // not a file of ours; failures stay silent
  }
  ApplyCurrentMouseSettings();
  TellTool(UM_CFG_PROFILE_CHANGED);
  ShowProfileOnDisplay();
  TellTool(UM_CFG_STATE_CHANGED);
  if (HWND display = DisplayWindow()) ::PostMessage(display, UM_OSD_SHOW, kOsdShowMessage, 0);
}

std::string CMonitorWnd::ExecutableInFront() {
  if (!setup_.executableOf) return {};
  if (setup_.front) {
    const focus::FrontAnswer front = setup_.front->Front();
    if (!front.window || front.window->pid <= 0) return {};
    return setup_.executableOf(static_cast<DWORD>(front.window->pid));
  }
  if (setup_.waylandSession) return {};  // the foreground program cannot be told (MonitorSetup)
  const HWND foreground = ::GetForegroundWindow();
  if (!foreground) return {};
  DWORD processId = 0;
  ::GetWindowThreadProcessId(foreground, &processId);
  return processId == 0 ? std::string() : setup_.executableOf(processId);
}

void CMonitorWnd::SwitchProfileByProgram() {
  const std::string executable = ExecutableInFront();
  if (executable != frontTold_) {
    frontTold_ = executable;
    trace.Line("in front: " + (executable.empty() ? std::string("no program that can be told") : executable));
  }
  if (executable.empty()) return;

  int chosen = -1;
  {
    std::lock_guard lock(state_.settingsLock);
    for (int p = 0; p < kProfileCount && chosen < 0; ++p) {
      const std::string game = FieldText(settings_.profiles[p].GameFile);
      const std::string_view trimmed = sys::Trim(game);
      if (!trimmed.empty() && sys::SameName(FileNameOf(trimmed), executable)) chosen = p;
    }
    if (chosen < 0 || chosen == settings_.currentProfile) return;
    settings_.currentProfile = chosen;
  }
  ReleaseHeldInput(false);
  (void)CopyOut();                            // a tool not running reads the files instead
  (void)jobThread_.PostJob(JOB_SET_PROFILE);  // refused only once the monitor ends
  {
    std::lock_guard lock(state_.settingsLock);
    (void)mouse_.WriteMouseRegistry(settings_.profiles[chosen]);  // not a file of ours; failures stay silent
  }
  ApplyCurrentMouseSettings();
  TellTool(UM_CFG_PROFILE_CHANGED);
  ShowProfileOnDisplay();
}

void CMonitorWnd::OnFrontChanged() {
  if (setup_.front) {
    if (std::string problem = setup_.front->Problem(); problem != frontProblem_) {
      frontProblem_ = std::move(problem);
      UpdateTrayTip();
    }
  }
  // As the foreground timer would at its next tick, which runs while the mouse is there.
  if (state_.deviceState.load() == kDeviceConnected) SwitchProfileByProgram();
}

void CMonitorWnd::SettingChanged(const SettingChange& change) {
  {
    std::lock_guard lock(state_.settingsLock);
    if (ProfileRecord* p = CurrentProfile(settings_)) {
      if (change.cpiStep) p->CpiStep = *change.cpiStep;
      if (change.sensitivityX) p->Sensitivity_X = *change.sensitivityX;
      if (change.sensitivityY) p->Sensitivity_Y = *change.sensitivityY;
      if (change.pollingRate) p->PollingRate = *change.pollingRate;
    }
  }
  // The mouse made the change itself: only the tool hears of it.
  (void)CopyOut();  // a tool not running reads the files instead
  TellTool(UM_CFG_STATE_CHANGED);
}

// --- The on-screen display ---

void CMonitorWnd::ShowProfileOnDisplay() {
  if (osd_.showProfile != 1) return;
  const HWND display = DisplayWindow();
  if (!display) return;
  int profile = 0;
  {
    std::lock_guard lock(state_.settingsLock);
    profile = std::max(settings_.currentProfile, 0);
  }
  ::PostMessage(display, UM_OSD_SHOW, kOsdShowProfile, static_cast<LPARAM>(profile) << 16);
}

void CMonitorWnd::ShowMacroOnDisplay(int button) {
  if (osd_.showMacro != 1) return;
  std::string name;
  {
    std::lock_guard lock(state_.settingsLock);
    const ProfileRecord* p = CurrentProfile(settings_);
    if (!p || p->buttons[button - 1].type != kFunctionMacro) return;
    name = MacroName(p->buttons[button - 1]);
  }
  (void)sys::UpdateIniFile(configPath_, [&](sys::IniFile& ini) {  // the display shows the old text
    ini.SetInt(kMacroOsdSection, kMacroNumberKey, button - 1);
    ini.SetString(kMacroOsdSection, kMacroNameKey, name);
  });
  if (HWND display = DisplayWindow()) ::PostMessage(display, UM_OSD_SHOW, kOsdShowMacro, 0);
}

void CMonitorWnd::OnDisplayMessage(const std::string& text) {
  (void)sys::WriteProfileString(configPath_, kOsdDataSection, kOsdMessageKey, text);  // the display shows the old text
  if (state_.deviceState.load() != kDeviceConnected) return;
  if (HWND display = DisplayWindow()) ::PostMessage(display, UM_OSD_SHOW, kOsdShowMessage, 0);
}

}  // namespace brennic
