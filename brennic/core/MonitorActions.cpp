// Device events and the host actions they call for: keys with typematic repeat, macros,
// programs, media players and volume, tilt scrolling, settings the mouse changed by itself, and
// the current profile, switched by the mouse or by the program in the foreground.

#include <algorithm>

#include "brennic/common/MonitorMessages.h"
#include "brennic/common/MonitorTrace.h"
#include "brennic/core/Monitor.h"
#include "platform/sys/IniFile.h"

namespace brennic {

void Monitor::OnDeviceEvent(const DeviceEvent& event) {
  struct Run {
    Monitor& m;
    void operator()(const NoAction&) const {}
    void operator()(const ScrollAction& a) const { m.ScrollHorizontal(a.direction); }
    void operator()(const ProfileAction& a) const { m.SwitchProfileByMouse(a.profile); }
    void operator()(const ButtonAction& a) const {
      m.Button(a.button, a.press);
      if (a.showMacro) m.ShowMacroOnDisplay(a.button);
    }
    void operator()(const ProgramAction& a) const { m.RunProgram(a.button); }
    void operator()(const PresenceAction& a) const { m.watch_.Presence(a.connected); }
    // Through the window's queue, as the tray menu's command comes.
    void operator()(const ToolAction&) const { m.host_.PostToSelf(WM_COMMAND, ID_CUSTOMIZER); }
    void operator()(const SettingChange& c) const { m.SettingChanged(c); }
    void operator()(const MediaAction& a) const { m.Media(a.code, a.release); }
  };
  std::visit(Run{*this}, ActionOf(event));
}

// --- Tilt ---

void Monitor::ScrollHorizontal(int direction) {
  const int steps = FromCurrentProfile([](const ProfileRecord& p) { return p.TiltSpeed; }).value_or(0);
  if (setup_.waylandSession || !foreground_.SeesWindowUnderPointer()) {
    tilt_.WheelHorizontal(direction, steps);
  } else {
    tilt_.ScrollHorizontal(direction, steps);
  }
}

// --- Buttons ---

void Monitor::Button(int button, bool press) {
  const std::optional<ButtonRecord> record = ButtonOf(button);
  if (!record) return;
  if (record->type == kFunctionKey) {
    const std::uint32_t keyValue = KeyFunctions::KeyValueOf(*record);
    if (press) {
      keys_.Press(keyValue);
    } else {
      keys_.Release(keyValue);
    }
  } else if (record->type == kFunctionMacro && press) {
    (void)macroThread_.StartOrStop(*record);  // refused only once the monitor ends
  }
}

void Monitor::ReleaseHeldInput(bool stopMacro) {
  keys_.ReleaseAll();
  mediaKeys_.StopVolumeRepeat();
  if (stopMacro) macroThread_.Stop();
}

void Monitor::RunProgram(int button) {
  const std::optional<ButtonRecord> record = ButtonOf(button);
  if (!record || record->type != kFunctionRunProgram) return;
  const std::string path = FieldText(record->program);
  // The path comes from the settings: it is opened as a path, never read by a shell.
  if (!path.empty()) (void)setup_.programs.Open(path);  // a program that does not start is not reported
}

// --- Media ---

void Monitor::Media(int code, bool release) {
  const int player = FromCurrentProfile([](const ProfileRecord& p) { return p.MediaOption; }).value_or(0);
  mediaKeys_.Action(code, release, player);
}

// --- Profiles and settings ---

void Monitor::SwitchProfileByMouse(int profile) {
  // The buttons held now would be let go through the new profile's functions. A macro plays
  // on: it lets go of its own keys.
  ReleaseHeldInput(false);
  ChangeSettings([&](SettingsBlock& settings) { settings.currentProfile = profile; });
  // File failures are not reported: the switch stands, the display shows the old text.
  (void)sys::WriteProfileString(configPath_, kOsdDataSection, kOsdMessageKey, "Profile " + std::to_string(profile + 1));
  (void)files_.WriteCurrentProfile(profile);
  (void)CopyOut();  // a tool not running reads the files instead
  ProfileSettingsToSession(profile);
  TellTool(UM_CFG_PROFILE_CHANGED);
  ShowProfileOnDisplay();
  TellTool(UM_CFG_STATE_CHANGED);
  (void)TellDisplay(kOsdShowMessage);  // only while it runs
}

void Monitor::OnFrontChanged() {
  if (state_.deviceState.load() == kDeviceConnected) SwitchProfileByProgram();
}

void Monitor::SwitchProfileByProgram() {
  const std::string executable = foreground_.ExecutableInFront();
  if (executable != frontTold_) {
    frontTold_ = executable;
    trace.Line("in front: " + (executable.empty() ? std::string("no program that can be told") : executable));
  }
  if (executable.empty()) return;
  const int chosen = ChangeSettings([&](SettingsBlock& settings) {
    const int profile = ProfileOfProgram(settings, executable);
    if (profile < 0 || profile == settings.currentProfile) return -1;
    settings.currentProfile = profile;
    return profile;
  });
  if (chosen < 0) return;
  ReleaseHeldInput(false);
  (void)CopyOut();                            // a tool not running reads the files instead
  (void)jobThread_.PostJob(JOB_SET_PROFILE);  // refused only once the monitor ends
  ProfileSettingsToSession(chosen);
  TellTool(UM_CFG_PROFILE_CHANGED);
  ShowProfileOnDisplay();
}

void Monitor::ProfileSettingsToSession(int profile) {
  ReadSettings([&](const SettingsBlock& settings) {
    (void)mouse_.WriteMouseRegistry(settings.profiles[profile]);  // not a file of ours; failures stay silent
  });
  ApplyCurrentMouseSettings();
}

void Monitor::SettingChanged(const SettingChange& change) {
  ChangeSettings([&](SettingsBlock& settings) {
    if (ProfileRecord* p = CurrentProfile(settings)) {
      if (change.cpiStep) p->CpiStep = *change.cpiStep;
      if (change.sensitivityX) p->Sensitivity_X = *change.sensitivityX;
      if (change.sensitivityY) p->Sensitivity_Y = *change.sensitivityY;
      if (change.pollingRate) p->PollingRate = *change.pollingRate;
    }
  });
  // The mouse made the change itself: only the tool hears of it.
  (void)CopyOut();  // a tool not running reads the files instead
  TellTool(UM_CFG_STATE_CHANGED);
}

// --- The on-screen display ---

void Monitor::ShowProfileOnDisplay() {
  if (osd_.showProfile != 1) return;
  const int profile = std::max(ReadSettings([](const SettingsBlock& s) { return s.currentProfile; }), 0);
  (void)TellDisplay(kOsdShowProfile, static_cast<LPARAM>(profile) << 16);  // only while it runs
}

void Monitor::ShowMacroOnDisplay(int button) {
  if (osd_.showMacro != 1) return;
  const std::optional<ButtonRecord> record = ButtonOf(button);
  if (!record || record->type != kFunctionMacro) return;
  const std::string name = MacroName(*record);
  (void)sys::UpdateIniFile(configPath_, [&](sys::IniFile& ini) {  // the display shows the old text
    ini.SetInt(kMacroOsdSection, kMacroNumberKey, button - 1);
    ini.SetString(kMacroOsdSection, kMacroNameKey, name);
  });
  (void)TellDisplay(kOsdShowMacro);  // only while it runs
}

void Monitor::OnDisplayMessage(const std::string& text) {
  (void)sys::WriteProfileString(configPath_, kOsdDataSection, kOsdMessageKey, text);  // the display shows the old text
  if (state_.deviceState.load() != kDeviceConnected) return;
  (void)TellDisplay(kOsdShowMessage);  // only while it runs
}

}  // namespace brennic
