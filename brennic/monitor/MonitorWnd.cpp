#include "brennic/monitor/MonitorWnd.h"

#include <algorithm>
#include <mutex>

#include "brennic/common/MonitorMessages.h"
#include "brennic/common/MonitorTrace.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Process.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/WindowQuery.h"

namespace brennic {

namespace {

// A /tmp cleaner removes files now and then; a second monitor started between the removal and
// the check would run beside the first, so the check is frequent (one fstat).
constexpr UINT kInstanceCheckMs = 1000;

// What other programs may post to the monitor: the configuration tool's messages, from the
// tool, and the request of a second monitor (which has no window) to open the tool. Nothing
// else: the device events come only from the bridge inside this process, and the tray, the
// timers and the exit command are the monitor's own.
std::vector<ui::ForeignMessageRule> ForeignMessageRules() {
  std::vector<ui::ForeignMessageRule> rules;
  for (UINT message : {UM_APPLY_ALL_SETTING, UM_RELOAD_SETTING, UM_RELOAD_MOUSE_SETTING}) {
    rules.push_back({message, std::nullopt, kToolWindowTitle});
  }
  for (UINT message : kIgnoredToolMessages) rules.push_back({message, std::nullopt, kToolWindowTitle});
  rules.push_back({WM_COMMAND, ID_CUSTOMIZER, ""});
  return rules;
}

}  // namespace

CMonitorWnd::CMonitorWnd(MonitorSetup& setup)
    : setup_(setup),
      configPath_(setup.paths.dataDir / "config.ini"),
      // Wheel lines reach the other programs of the session through the pointer settings
      // themselves; nothing more is announced.
      mouse_(setup.registry, setup.pointer, [](unsigned, std::string_view) {}),
      files_(setup.paths.dataDir, mouse_),
      media_(setup.registry, setup.programs, setup.clock),
      tilt_(setup.keys, [&pointer = setup.pointer] { return pointer.ButtonsSwapped(); }),
      player_(setup.clock, setup.macroKeys),
      macroThread_(player_),
      jobs_(setup.bridge, setup.clock, state_, settings_, *this, setup.firmware),
      jobThread_(jobs_) {}

CMonitorWnd::~CMonitorWnd() {
  if (m_hWnd) DestroyWindow();
}

bool CMonitorWnd::CreateMonitorWindow() {
  createError_.clear();
  // Never shown: a popup that the task bar and the task switcher leave out.
  if (!CreateEx(0, kClassName, kMonitorWindowTitle, WS_POPUP, CRect(100, 100, 200, 200), nullptr, 0)) {
    if (createError_.empty()) createError_ = "the monitor's window could not be created";
    return false;
  }
  return true;
}

int CMonitorWnd::OnCreate(CREATESTRUCT* cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ui::Desktop::Current()->RestrictForeignMessages(m_hWnd, ForeignMessageRules());
  if (setup_.waylandSession) trace.Line(kWaylandFallbackTrace);

  {
    std::lock_guard lock(state_.settingsLock);
    ResetSettings(settings_);
    files_.LoadAllSettings(settings_);
  }
  if (const std::string problem = setup_.registry.LastProblem(); !problem.empty()) {
    trace.Diagnostic(problem + "; the profile's pointer settings come from its file");
  }
  (void)ReadOsdSetting(configPath_, osd_);  // a missing record leaves the display flags off

  bool existed = false;
  if (!shared_.OpenMutex(&existed, &createError_)) return -1;
  std::string problem;
  if (shared_.OpenMapping(&problem)) {
    (void)CopyOut();  // a tool not running reads the files instead
  } else {
    trace.Diagnostic(problem + "; the settings are not shared with the configuration tool");
  }

  if (!macroThread_.Start() || !jobThread_.Start()) {
    createError_ = "the worker threads could not be started";
    return -1;
  }
  threadsStarted_ = true;
  ModifyStyleEx(0, WS_EX_TOOLWINDOW);

  const bool present = watch_.Start(reinterpret_cast<std::uintptr_t>(m_hWnd), UM_DEVICE_EVENT, UM_DEVICE_PRESENCE);
  FollowAccess();
  // A mouse the user may not open is no silent "no device": the icon shows, its tip says why.
  if (present || !deniedNode_.empty()) AddTrayIcon();
  if (present) {
    if (setup_.openToolAtStart) {
      (void)jobs_.ReadIdentity();  // the full read asks again
      OnCustomizer();
    }
  }
  state_.deviceState = present ? kDeviceConnected : kDeviceAbsentAtStart;
  (void)files_.WriteDevice(present ? 1 : 0);  // file failures are not reported
  ApplyCurrentMouseSettings();
  media_.SetWindow(m_hWnd);
  StartDisplayPrograms();
  if (setup_.instance) SetTimer(kInstanceCheckTimer, kInstanceCheckMs);
  return 0;
}

void CMonitorWnd::OnDestroy() {
  if (threadsStarted_) {
    // Nothing the mouse held down stays down once the monitor has gone.
    ReleaseHeldInput(true);
    // The mouse hears that the host is going; a running job stops at its next check first.
    (void)jobs_.SendHostStateAtShutdown();  // nothing is left to do when it fails
    watch_.Stop();
    for (UINT_PTR timer : {kTrayCheckTimer, kInstanceCheckTimer}) KillTimer(timer);
    TellTool(WM_CLOSE);
    CloseDisplayPrograms();
    if (state_.jobBusy.load()) state_.jobAbort = true;
    jobThread_.Quit();
    setup_.bridge.CloseDevMonitor();
    setup_.bridge.CloseFeatureDevice();
    macroThread_.Quit();
    threadsStarted_ = false;
  }
  shared_.Close();
  RemoveTrayIcon();
  CWnd::OnDestroy();
}

// --- Messages ---

LRESULT CMonitorWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case UM_APPLY_ALL_SETTING: OnApplyAllSetting(wParam); return 0;
    case UM_RELOAD_SETTING: (void)CopyIn(); return 0;  // an unreadable block keeps the settings held
    case UM_RELOAD_MOUSE_SETTING:
      (void)CopyIn();  // as above
      ApplyCurrentMouseSettings();
      return 0;
    case UM_SYSTRAY_NOTIFY: OnSystrayNotify(wParam, lParam); return 0;
    case UM_DEVICE_EVENT: dispatcher_.Dispatch(EventOfEventMessage(wParam, lParam)); return 1;
    case UM_DEVICE_PRESENCE: dispatcher_.Dispatch(EventOfPresenceMessage(wParam)); return 1;
    case WM_APPCOMMAND:
      // The media commands of the first player become the session's media keys.
      if (std::uint16_t key = MediaKeyOfAppCommand(static_cast<unsigned>((lParam >> 16) & 0x0FFF))) {
        setup_.keys.Key(key, true);
        setup_.keys.Key(key, false);
      }
      return 1;
    case kMsgTellTool: TellTool(static_cast<UINT>(wParam)); return 0;
    case kMsgShowProfile: ShowProfileOnDisplay(); return 0;
    case kMsgApplyDone:
      TellTool(UM_CFG_APPLY_DONE);
      trace.Printf("Thread Send Enable OK/Apply Button\n");
      return 0;
    case kMsgJobFailed: ReleaseHeldInput(true); return 0;
    default: break;
  }
  if (std::find(std::begin(kIgnoredToolMessages), std::end(kIgnoredToolMessages), msg) !=
      std::end(kIgnoredToolMessages)) {
    return msg == 1327 ? 1 : 0;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

BOOL CMonitorWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_CUSTOMIZER: OnCustomizer(); return TRUE;
    case ID_MONITOR_EXIT: PostMessage(WM_CLOSE); return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
  }
}

void CMonitorWnd::OnTimer(UINT_PTR id) {
  switch (id) {
    case kVolumeRepeatTimer: mediaKeys_.OnVolumeTimer(); break;
    case kKeyRepeatTimer: keys_.OnRepeatTimer(); break;
    case kForegroundTimer:
      sys::CollectEndedPrograms();
      SwitchProfileByProgram();
      break;
    case kFirstReadTimer: watch_.OnFirstReadTimer(); break;
    case kConnectSettleTimer: watch_.OnSettleTimer(); break;
    case kTrayCheckTimer:
      KillTimer(kTrayCheckTimer);
      CheckTrayIconShown();
      break;
    case kInstanceCheckTimer: KeepInstanceLinked(); break;
    default: CWnd::OnTimer(id); break;
  }
}

BOOL CMonitorWnd::OnCopyData(CWnd* from, COPYDATASTRUCT* data) {
  if (data) {
    if (std::optional<std::string> text = DisplayMessageText(*data)) OnDisplayMessage(*text);
  }
  return TRUE;
}

// --- The shared block ---

bool CMonitorWnd::CopyIn() {
  SettingsBlock incoming;
  if (!shared_.Read(incoming)) return false;
  std::lock_guard lock(state_.settingsLock);
  SanitizeSharedBlock(incoming, settings_.currentProfile);
  settings_ = incoming;
  return true;
}

bool CMonitorWnd::CopyOut() {
  if (!shared_.Sharing()) return false;
  const SettingsBlock copy = Settings();
  return shared_.Write(copy);
}

SettingsBlock CMonitorWnd::Settings() const {
  std::lock_guard lock(const_cast<CCriticalSection&>(state_.settingsLock));
  return settings_;
}

// --- The job thread's side ---

void CMonitorWnd::FirmwareVersionRead(int version) { (void)files_.WriteFWVersion(version); }  // shown only by the tool

void CMonitorWnd::SettingsRead() {
  const SettingsBlock copy = Settings();
  if (!files_.SaveAllSettings(copy)) trace.Diagnostic("the settings read from the mouse could not all be saved");
  (void)shared_.Write(copy);  // the tool reads the files when the block is gone
  PostMessage(kMsgTellTool, UM_CFG_DEVICE_READ);
}

void CMonitorWnd::ShowProfile() { PostMessage(kMsgShowProfile); }

void CMonitorWnd::ApplyDone() { PostMessage(kMsgApplyDone); }

void CMonitorWnd::JobFailed() { PostMessage(kMsgJobFailed); }

// --- Presence ---

void CMonitorWnd::MouseConnected() {
  FollowAccess();
  AddTrayIcon();
  (void)files_.WriteDevice(1);  // file failures are not reported
}

void CMonitorWnd::MouseRemoved() {
  // No release can come from a mouse that has gone.
  ReleaseHeldInput(true);
  deniedNode_.clear();  // a problem of the mouse that went
  RemoveTrayIcon();
  (void)files_.WriteDevice(0);  // file failures are not reported
  TellTool(WM_CLOSE);
}

void CMonitorWnd::KeepInstanceLinked() {
  std::string problem;
  switch (setup_.instance->KeepLinked(&problem)) {
    case sys::NamedMutex::LinkState::kLinked: return;
    case sys::NamedMutex::LinkState::kRemade:
      trace.Diagnostic(setup_.instance->Path().string() + " was removed; made again");
      break;
    case sys::NamedMutex::LinkState::kTaken:
    case sys::NamedMutex::LinkState::kFailed:
      if (problem != instanceProblem_) trace.Diagnostic(problem);
      break;
  }
  instanceProblem_ = problem;
}

// --- The display program and the applets ---

void CMonitorWnd::StartDisplayPrograms() {
  for (const DisplayProgram& program : kDisplayPrograms) {
    const std::filesystem::path path = setup_.paths.programDir / program.path;
    if (std::filesystem::exists(path)) (void)setup_.programs.Open(path);  // results are not reported
  }
}

void CMonitorWnd::CloseDisplayPrograms() {
  for (int index : kDisplayCloseOrder) {
    if (HWND window = ::FindWindow(nullptr, kDisplayPrograms[index].windowTitle)) ::PostMessage(window, WM_CLOSE);
  }
}

HWND CMonitorWnd::DisplayWindow() const { return ::FindWindow(nullptr, kDisplayWindowTitle); }

}  // namespace brennic
