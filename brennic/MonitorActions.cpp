// Device events and the host actions they call for: keys with typematic repeat, macros,
// programs, media players and volume, tilt scrolling, settings the mouse changed by itself, and
// the current profile, switched by the mouse or by the program in the foreground.

#include <algorithm>
#include <cctype>
#include <mutex>

#include "brennic/DebugTrace.h"
#include "brennic/KeyCodes.h"
#include "brennic/MonitorMessages.h"
#include "brennic/MonitorWnd.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/WindowQuery.h"

namespace brennic {

namespace {

// A key held down repeats first after 1000 ms, then every 100 ms, because OnKeyRepeat re-arms the
// timer on its first tick. Held for 1250 ms, it repeats at about 1000, 1100 and 1200 ms.
constexpr UINT kFirstRepeatMs = 1000;
constexpr UINT kRepeatMs = 100;
constexpr UINT kVolumeRepeatMs = 300;
constexpr int kModifierPauseMs = 1;

// MediaAction turns codes 26 to 29 into an array index, so these four must stay consecutive and in
// this order.
enum MediaCode {
  kMediaPlayer = 25,
  kMediaNext = 26,
  kMediaPrevious = 27,
  kMediaPlayPause = 28,
  kMediaStop = 29,
  kMediaMute = 30,
  kMediaVolumeUp = 31,
  kMediaVolumeDown = 32,
};

// Modifier bits of a key function's modifier byte: bit 0 means "no modifiers".
constexpr std::uint8_t kNoModifiers = 0x01;
// One row of the table that KeyDown walks forwards and KeyUp backwards; `bit` is tested against
// the modifier byte of a key value.
struct Modifier {
  std::uint8_t bit;
  std::uint16_t virtualKey;
};
// In the order they are pressed; released the other way round.
constexpr Modifier kModifiers[] = {{0x04, VK_CONTROL}, {0x02, VK_SHIFT}, {0x08, VK_MENU}, {0x10, 91}};

// Lets OnKeyRepeat leave a held modifier down instead of releasing and pressing it again.
bool IsModifierKey(std::uint16_t vk) {
  return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || (vk >= 160 && vk <= 165) || vk == 91 || vk == 92;
}

std::uint8_t KeyCodeOf(std::uint32_t keyValue) { return static_cast<std::uint8_t>(keyValue & 0xFF); }
std::uint8_t ModifiersOf(std::uint32_t keyValue) { return static_cast<std::uint8_t>((keyValue >> 8) & 0xFF); }

// The 32-bit word at bytes 30..33 of a key function's record: key code, then modifier byte.
std::uint32_t KeyValueOf(const ButtonRecord& record) {
  // Key 0x04 with state 0x06 gives 0x0604 in the low half, which KeyCodeOf and ModifiersOf split
  // again. The pause fills the high half and counts only when whole values are compared in
  // heldKeys_.
  const MacroEvent& e = record.events[0];
  return e.key | (static_cast<std::uint32_t>(e.state) << 8) | (static_cast<std::uint32_t>(e.pauseMs) << 16);
}

std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 would be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return {};
  // For "  game.exe\r" the first kept index is 2 and the last 9, so 8 characters remain. Text of
  // nothing but white space has already returned empty.
  return text.substr(first, text.find_last_not_of(" \t\r\n\v\f") - first + 1);
}

// The file name of a path written with either separator.
std::string FileNameOf(const std::string& path) {
  // "C:\Games\play.exe" gives "play.exe"; a path ending in a separator gives an empty name, which
  // matches no executable in SwitchProfileByProgram.
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// --- Tilt and the configuration tool ---

void CMonitorWnd::ScrollHorizontal(int direction) {
  // Stays 0 when there is no current profile. The speed is copied under the lock and the scrolling
  // is done after it is released.
  int steps = 0;
  {
    std::lock_guard lock(state_.settingsLock);
    if (const ProfileRecord* p = CurrentProfile(settings_)) steps = p->TiltSpeed;
  }
  tilt_.ScrollHorizontal(direction, steps);
}

void CMonitorWnd::OpenTool() { PostMessage(WM_COMMAND, ID_CUSTOMIZER); }

// --- Buttons ---

void CMonitorWnd::ButtonAction(int button, bool press) {
  ButtonRecord record;
  {
    std::lock_guard lock(state_.settingsLock);
    const ProfileRecord* p = CurrentProfile(settings_);
    if (!p) return;
    // Buttons count from 1 and the array from 0. The record is copied so that settingsLock is not
    // held through the sleeps in KeyDown and KeyUp.
    record = p->buttons[button - 1];
  }
  if (record.type == kFunctionKey) {
    const std::uint32_t keyValue = KeyValueOf(record);
    // One timer and one repeatKey_ serve all buttons: the latest key pressed is the one that
    // repeats, and releasing any key button stops the repeat.
    repeatKey_ = keyValue;
    if (press) {
      KeyDown(keyValue);
      // The value itself is remembered, not the button, so ReleaseHeldInput can let the key go
      // after the profile has changed.
      heldKeys_.push_back(keyValue);
      firstRepeat_ = true;
      SetTimer(kKeyRepeatTimer, kFirstRepeatMs);
    } else {
      KillTimer(kKeyRepeatTimer);
      // A key already let go (at a profile switch, say) is not released a second time.
      if (auto held = std::find(heldKeys_.rbegin(), heldKeys_.rend(), keyValue); held != heldKeys_.rend()) {
        // The search runs from the newest entry, and next(held).base() is the forward iterator to
        // the element found. With A, B, A held, releasing A erases the last entry and leaves A, B.
        heldKeys_.erase(std::next(held).base());
        KeyUp(keyValue);
      }
    }
  } else if (record.type == kFunctionMacro && press) {
    (void)macroThread_.StartOrStop(record);
  }
}

// Presses the modifiers in table order, then the key, so that the key arrives with its modifiers
// already down. A modifier byte of 0x06 presses control, then shift, with a 1 ms pause after each.
// A key code without a virtual key presses the modifiers alone.
void CMonitorWnd::KeyDown(std::uint32_t keyValue) {
  const std::uint8_t modifiers = ModifiersOf(keyValue);
  if (!(modifiers & kNoModifiers)) {
    for (const Modifier& m : kModifiers) {
      if (!(modifiers & m.bit)) continue;
      setup_.keys.VirtualKey(m.virtualKey, true);
      setup_.clock.SleepMs(kModifierPauseMs);
    }
  }
  if (std::uint16_t vk = GenericModifier(VirtualKeyOfKeyCode(KeyCodeOf(keyValue)))) setup_.keys.VirtualKey(vk, true);
}

// Mirrors KeyDown: the key goes up first, then the modifiers in reverse order. For 0x06 that is
// shift, then control.
void CMonitorWnd::KeyUp(std::uint32_t keyValue) {
  if (std::uint16_t vk = GenericModifier(VirtualKeyOfKeyCode(KeyCodeOf(keyValue)))) setup_.keys.VirtualKey(vk, false);
  const std::uint8_t modifiers = ModifiersOf(keyValue);
  if (modifiers & kNoModifiers) return;
  for (auto m = std::rbegin(kModifiers); m != std::rend(kModifiers); ++m) {
    if (!(modifiers & m->bit)) continue;
    setup_.clock.SleepMs(kModifierPauseMs);
    setup_.keys.VirtualKey(m->virtualKey, false);
  }
}

// Runs on each tick of the key repeat timer. A repeat is a release followed by a new press of the
// key alone; its modifiers stay down throughout, and the key ends down, as the later KeyUp
// expects.
void CMonitorWnd::OnKeyRepeat() {
  if (firstRepeat_) {
    firstRepeat_ = false;
    // Setting the same timer id again replaces the long first delay with the short period.
    SetTimer(kKeyRepeatTimer, kRepeatMs);
  }
  const std::uint16_t vk = VirtualKeyOfKeyCode(KeyCodeOf(repeatKey_));
  if (vk == 0 || IsModifierKey(vk)) return;
  const std::uint16_t injected = GenericModifier(vk);
  setup_.keys.VirtualKey(injected, false);
  setup_.clock.SleepMs(kModifierPauseMs);
  setup_.keys.VirtualKey(injected, true);
}

// Lets go of every key in heldKeys_, newest first, and stops both repeat timers. The list ends
// empty, so a button released later finds no entry in ButtonAction and sends no second key-up.
void CMonitorWnd::ReleaseHeldInput(bool stopMacro) {
  KillTimer(kKeyRepeatTimer);
  KillTimer(kVolumeRepeatTimer);
  firstRepeat_ = false;
  while (!heldKeys_.empty()) {
    const std::uint32_t keyValue = heldKeys_.back();
    heldKeys_.pop_back();
    KeyUp(keyValue);
  }
  if (stopMacro) macroThread_.Stop();
}

void CMonitorWnd::RunProgram(int button) {
  std::string path;
  {
    std::lock_guard lock(state_.settingsLock);
    const ProfileRecord* p = CurrentProfile(settings_);
    // The function type is checked under the same lock as the copy, so the path belongs to a
    // button that is still set to run a program.
    if (!p || p->buttons[button - 1].type != kFunctionRunProgram) return;
    path = FieldText(p->buttons[button - 1].program);
  }
  // The path comes from the settings: it is opened as a path, never read by a shell.
  if (!path.empty()) (void)setup_.programs.Open(path);
}

// --- Media ---

void CMonitorWnd::MediaAction(int code, bool release) {
  int player = 0;
  {
    std::lock_guard lock(state_.settingsLock);
    if (const ProfileRecord* p = CurrentProfile(settings_)) player = p->MediaOption;
  }
  switch (code) {
    case kMediaPlayer:
      if (!release) media_.StartOrRaise(player);
      break;
    case kMediaNext:
    case kMediaPrevious:
    case kMediaPlayPause:
    case kMediaStop: {
      if (release) break;
      // Indexed by code minus kMediaNext: kMediaStop is 29 - 26 = 3, the fourth entry. The order
      // must follow MediaCode.
      constexpr MediaCommand kCommands[] = {MediaCommand::kNext, MediaCommand::kPrevious, MediaCommand::kPlayPause,
                                            MediaCommand::kStop};
      media_.Command(player, kCommands[code - kMediaNext]);
      break;
    }
    case kMediaMute:
      if (release) break;
      // Press and release go out together, so holding the button toggles mute only once.
      setup_.keys.VirtualKey(VK_VOLUME_MUTE, true);
      setup_.keys.VirtualKey(VK_VOLUME_MUTE, false);
      break;
    case kMediaVolumeUp:
    case kMediaVolumeDown:
      // Both directions share one timer and this one code. The first volume step is sent at once
      // on the press, the timer is then armed at 300 ms, and the release of either volume button
      // stops it.
      volumeCode_ = code;
      if (release) {
        KillTimer(kVolumeRepeatTimer);
        break;
      }
      setup_.keys.VirtualKey(code == kMediaVolumeUp ? VK_VOLUME_UP : VK_VOLUME_DOWN, true);
      setup_.keys.VirtualKey(code == kMediaVolumeUp ? VK_VOLUME_UP : VK_VOLUME_DOWN, false);
      SetTimer(kVolumeRepeatTimer, kVolumeRepeatMs);
      break;
    default: break;
  }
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
  (void)sys::WriteProfileString(configPath_, kOsdDataSection, kOsdMessageKey, "Profile " + std::to_string(profile + 1));
  (void)files_.WriteCurrentProfile(profile);
  (void)CopyOut();
  {
    std::lock_guard lock(state_.settingsLock);
    (void)mouse_.WriteMouseRegistry(settings_.profiles[profile]);
  }
  // Takes settingsLock itself, so it is called after the scope above has closed.
  ApplyCurrentMouseSettings();
  TellTool(UM_CFG_PROFILE_CHANGED);
  ShowProfileOnDisplay();
  TellTool(UM_CFG_STATE_CHANGED);
  // The message carries no text: the line was stored in the configuration file beforehand,
  // "Profile 3" for index 2.
  if (HWND display = DisplayWindow()) ::PostMessage(display, UM_OSD_SHOW, kOsdShowMessage, 0);
}

// Picks the profile whose GameFile has the same file name as the foreground program, ignoring case
// and folder. Without a window, a process id or a name nothing changes.
void CMonitorWnd::SwitchProfileByProgram() {
  const HWND foreground = ::GetForegroundWindow();
  if (!foreground || !setup_.executableOf) return;
  DWORD processId = 0;
  ::GetWindowThreadProcessId(foreground, &processId);
  if (processId == 0) return;
  const std::string executable = Lower(setup_.executableOf(processId));
  if (executable.empty()) return;

  int chosen = -1;
  {
    std::lock_guard lock(state_.settingsLock);
    // The loop stops at the first match, so when two profiles name the same program the lower
    // index wins.
    for (int p = 0; p < kProfileCount && chosen < 0; ++p) {
      const std::string game = Trimmed(FieldText(settings_.profiles[p].GameFile));
      if (!game.empty() && Lower(FileNameOf(game)) == executable) chosen = p;
    }
    // A program that no profile names leaves the current profile in place, and one already
    // selected causes no repeated switch.
    if (chosen < 0 || chosen == settings_.currentProfile) return;
    settings_.currentProfile = chosen;
  }
  // Safe after currentProfile has changed, since heldKeys_ holds key values and does not look at
  // the profile.
  ReleaseHeldInput(false);
  (void)CopyOut();
  (void)jobThread_.PostJob(JOB_SET_PROFILE);
  {
    std::lock_guard lock(state_.settingsLock);
    (void)mouse_.WriteMouseRegistry(settings_.profiles[chosen]);
  }
  ApplyCurrentMouseSettings();
  TellTool(UM_CFG_PROFILE_CHANGED);
  ShowProfileOnDisplay();
}

void CMonitorWnd::SettingChanged(const SettingChange& change) {
  {
    std::lock_guard lock(state_.settingsLock);
    if (ProfileRecord* p = CurrentProfile(settings_)) {
      // Each field is optional, and only those present in the change overwrite the profile; the
      // others keep their values.
      if (change.cpiStep) p->CpiStep = *change.cpiStep;
      if (change.sensitivityX) p->Sensitivity_X = *change.sensitivityX;
      if (change.sensitivityY) p->Sensitivity_Y = *change.sensitivityY;
      if (change.pollingRate) p->PollingRate = *change.pollingRate;
    }
  }
  // The mouse made the change itself: only the tool hears of it.
  (void)CopyOut();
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
    // A negative index is sent as profile 0. The index travels in the high word of the message
    // parameter, so profile 2 becomes 0x20000.
    profile = std::max(settings_.currentProfile, 0);
  }
  ::PostMessage(display, UM_OSD_SHOW, kOsdShowProfile, static_cast<LPARAM>(profile) << 16);
}

// Writes the macro's number and name to the configuration file before posting, because the message
// itself carries neither. The number stored counts from 0: button 3 is written as 2.
void CMonitorWnd::ShowMacroOnDisplay(int button) {
  if (osd_.showMacro != 1) return;
  std::string name;
  {
    std::lock_guard lock(state_.settingsLock);
    const ProfileRecord* p = CurrentProfile(settings_);
    if (!p || p->buttons[button - 1].type != kFunctionMacro) return;
    name = MacroName(p->buttons[button - 1]);
  }
  (void)sys::UpdateIniFile(configPath_, [&](sys::IniFile& ini) {
    ini.SetInt(kMacroOsdSection, kMacroNumberKey, button - 1);
    ini.SetString(kMacroOsdSection, kMacroNameKey, name);
  });
  if (HWND display = DisplayWindow()) ::PostMessage(display, UM_OSD_SHOW, kOsdShowMacro, 0);
}

void CMonitorWnd::OnDisplayMessage(const std::string& text) {
  (void)sys::WriteProfileString(configPath_, kOsdDataSection, kOsdMessageKey, text);
  // The text is stored in any case, but the display is told to show it only while the device is
  // connected.
  if (state_.deviceState.load() != kDeviceConnected) return;
  if (HWND display = DisplayWindow()) ::PostMessage(display, UM_OSD_SHOW, kOsdShowMessage, 0);
}

}  // namespace brennic
