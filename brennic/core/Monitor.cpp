#include "brennic/core/Monitor.h"

#include <mutex>

#include "brennic/common/MonitorTrace.h"
#include "platform/sys/Process.h"

namespace brennic {

namespace {

// A /tmp cleaner removes files now and then; a second monitor started between the removal and
// the check would run beside the first, so the check is frequent (one fstat).
constexpr UINT kInstanceCheckMs = 1000;

std::unique_ptr<ForegroundProgram> OwnForeground(const MonitorSetup& setup) {
  if (setup.foreground) return nullptr;
  // The foreground program cannot be told (MonitorSetup::waylandSession).
  if (setup.waylandSession) return std::make_unique<NoForegroundProgram>();
  if (setup.front) return std::make_unique<DesktopFrontProgram>(*setup.front, setup.executableOf);
  return std::make_unique<ForegroundWindowProgram>(setup.executableOf);
}

}  // namespace

Monitor::Monitor(MonitorSetup& setup, MonitorHost& host)
    : setup_(setup),
      host_(host),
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
      jobThread_(jobs_),
      ownForeground_(OwnForeground(setup)),
      foreground_(setup.foreground ? *setup.foreground : *ownForeground_) {}

Monitor::~Monitor() { Stop(); }

bool Monitor::Start(HWND window, std::string* error) {
  if (setup_.waylandSession) trace.Line(kWaylandFallbackTrace);
  ChangeSettings([&](SettingsBlock& settings) {
    ResetSettings(settings);
    files_.LoadAllSettings(settings);
  });
  if (const std::string problem = setup_.registry.LastProblem(); !problem.empty()) {
    trace.Diagnostic(problem + "; the profile's pointer settings come from its file");
  }
  (void)ReadOsdSetting(configPath_, osd_);  // a missing record leaves the display flags off

  bool existed = false;
  if (!shared_.OpenMutex(&existed, error)) return false;
  std::string problem;
  if (shared_.OpenMapping(&problem)) {
    (void)CopyOut();  // a tool not running reads the files instead
  } else {
    trace.Diagnostic(problem + "; the settings are not shared with the configuration tool");
  }

  if (!macroThread_.Start() || !jobThread_.Start()) {
    *error = "the worker threads could not be started";
    return false;
  }
  threadsStarted_ = true;

  const bool present = watch_.Start(reinterpret_cast<std::uintptr_t>(window), UM_DEVICE_EVENT, UM_DEVICE_PRESENCE);
  FollowAccess();
  // A mouse the user may not open is no silent "no device": the icon shows, its tip says why.
  if (present || !deniedNode_.empty()) {
    host_.ShowTrayIcon(deniedNode_);
  } else {
    // No icon and no window: without a word the monitor would seem not to have started.
    trace.Diagnostic("waiting for the mouse");
    host_.WaitingForMouse();
  }
  if (present && setup_.openToolAtStart) {
    (void)jobs_.ReadIdentity();  // the full read asks again
    host_.OpenTool();
  }
  state_.deviceState = present ? kDeviceConnected : kDeviceAbsentAtStart;
  (void)files_.WriteDevice(present ? 1 : 0);  // file failures are not reported
  ApplyCurrentMouseSettings();
  media_.SetWindow(window);
  StartDisplayPrograms();
  if (setup_.instance) host_.StartTimer(kInstanceCheckTimer, kInstanceCheckMs);
  return true;
}

void Monitor::Stop() {
  if (threadsStarted_) {
    // Nothing the mouse held down stays down once the monitor has gone.
    ReleaseHeldInput(true);
    // The mouse hears that the host is going; a running job stops at its next check first.
    (void)jobs_.SendHostStateAtShutdown();  // nothing is left to do when it fails
    watch_.Stop();
    host_.StopTimer(kInstanceCheckTimer);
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
}

// --- What arrives ---

void Monitor::OnToolMessage(UINT message, WPARAM wParam) {
  switch (message) {
    case UM_APPLY_ALL_SETTING: OnApplyAllSetting(wParam); break;
    case UM_RELOAD_SETTING: (void)CopyIn(); break;  // an unreadable block keeps the settings held
    case UM_RELOAD_MOUSE_SETTING:
      (void)CopyIn();  // an unreadable block keeps the settings held
      ApplyCurrentMouseSettings();
      break;
    default: break;
  }
}

bool Monitor::OnTimer(UINT_PTR id) {
  switch (id) {
    case kVolumeRepeatTimer: mediaKeys_.OnVolumeTimer(); return true;
    case kKeyRepeatTimer: keys_.OnRepeatTimer(); return true;
    case kForegroundTimer:
      sys::CollectEndedPrograms();
      SwitchProfileByProgram();
      return true;
    case kFirstReadTimer: watch_.OnFirstReadTimer(); return true;
    case kConnectSettleTimer: watch_.OnSettleTimer(); return true;
    case kInstanceCheckTimer: KeepInstanceLinked(); return true;
    default: return false;
  }
}

void Monitor::OnSessionEvent(const SessionEvent& event) {
  if (const auto* message = std::get_if<DisplayMessage>(&event)) {
    OnDisplayMessage(message->text);
  } else if (const auto* command = std::get_if<AppCommand>(&event)) {
    // The media commands of the first player become the session's media keys.
    if (std::uint16_t key = MediaKeyOfAppCommand(command->command)) {
      setup_.keys.Key(key, true);
      setup_.keys.Key(key, false);
    }
  }
}

void Monitor::OnJobReport(JobReport report) {
  switch (report) {
    case JobReport::kSettingsRead:
      trace.Line("the mouse's settings are read");
      TellTool(UM_CFG_DEVICE_READ);
      break;
    case JobReport::kShowProfile: ShowProfileOnDisplay(); break;
    case JobReport::kApplyDone:
      TellTool(UM_CFG_APPLY_DONE);
      trace.Printf("Thread Send Enable OK/Apply Button\n");
      break;
    case JobReport::kFailed: ReleaseHeldInput(true); break;
  }
}

void Monitor::OnApplyAllSetting(WPARAM firmwareRequest) {
  (void)CopyIn();  // an unreadable block keeps the settings held
  ApplyCurrentMouseSettings();
  (void)ReadOsdSetting(configPath_, osd_);  // a missing record leaves the display flags off
  (void)host_.PostToProgram(kDisplayWindowTitle, UM_OSD_CONFIG, 0, OsdConfigParam(osd_));  // only while it runs
  if (state_.deviceState.load() == kDeviceConnected &&
      jobThread_.PostJob(JOB_WRITE_CHANGED, static_cast<std::intptr_t>(firmwareRequest))) {
    return;  // the job tells the tool when it is done
  }
  if (!TellTool(UM_CFG_APPLY_DONE)) trace.Printf("OnApplyAllSetting Don't find Tessel Option Dialog\n");
  trace.Printf("OnApplyAllSetting  Send Enable OK/Apply Button\n");
}

void Monitor::ApplyCurrentMouseSettings() {
  ChangeSettings([&](SettingsBlock& settings) {
    if (ProfileRecord* profile = CurrentProfile(settings)) mouse_.ApplyMouseSettings(*profile);
  });
}

// --- The shared block ---

bool Monitor::CopyIn() {
  SettingsBlock incoming;
  if (!shared_.Read(incoming)) return false;
  ChangeSettings([&](SettingsBlock& settings) {
    SanitizeSharedBlock(incoming, settings.currentProfile);
    settings = incoming;
  });
  return true;
}

bool Monitor::CopyOut() {
  if (!shared_.Sharing()) return false;
  const SettingsBlock copy = Settings();
  return shared_.Write(copy);
}

SettingsBlock Monitor::Settings() const {
  return ReadSettings([](const SettingsBlock& settings) { return settings; });
}

// --- The job thread's side ---

void Monitor::FirmwareVersionRead(int version) { (void)files_.WriteFWVersion(version); }  // shown only by the tool

void Monitor::SettingsRead() {
  const SettingsBlock copy = Settings();
  if (!files_.SaveAllSettings(copy)) trace.Diagnostic("the settings read from the mouse could not all be saved");
  (void)shared_.Write(copy);  // the tool reads the files when the block is gone
  host_.PostToSelf(kJobReportMessage, static_cast<WPARAM>(JobReport::kSettingsRead));
}

void Monitor::ChangesWritten() {
  // What the tool or brennicctl sent is what the mouse holds now; the files follow, so that the
  // next start does not bring the old values back.
  if (!files_.SaveAllSettings(Settings())) trace.Diagnostic("the settings written to the mouse could not all be saved");
}

void Monitor::ShowProfile() { host_.PostToSelf(kJobReportMessage, static_cast<WPARAM>(JobReport::kShowProfile)); }

void Monitor::ApplyDone() { host_.PostToSelf(kJobReportMessage, static_cast<WPARAM>(JobReport::kApplyDone)); }

void Monitor::JobFailed() { host_.PostToSelf(kJobReportMessage, static_cast<WPARAM>(JobReport::kFailed)); }

// --- Presence ---

void Monitor::FollowAccess() {
  std::string node = setup_.bridge.DeniedNode();
  if (node == deniedNode_) return;
  deniedNode_ = std::move(node);
  host_.TrayAccessChanged(deniedNode_);
}

void Monitor::MouseConnected() {
  FollowAccess();
  host_.ShowTrayIcon(deniedNode_);
  (void)files_.WriteDevice(1);  // file failures are not reported
}

void Monitor::MouseRemoved() {
  // No release can come from a mouse that has gone.
  ReleaseHeldInput(true);
  deniedNode_.clear();  // a problem of the mouse that went
  host_.HideTrayIcon();
  (void)files_.WriteDevice(0);  // file failures are not reported
  TellTool(WM_CLOSE);
}

void Monitor::KeepInstanceLinked() {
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

void Monitor::StartDisplayPrograms() {
  for (const DisplayProgram& program : kDisplayPrograms) {
    const std::filesystem::path path = setup_.paths.programDir / program.path;
    if (std::filesystem::exists(path)) (void)setup_.programs.Open(path);  // results are not reported
  }
}

void Monitor::CloseDisplayPrograms() {
  for (int index : kDisplayCloseOrder) (void)host_.PostToProgram(kDisplayPrograms[index].windowTitle, WM_CLOSE, 0, 0);
}

}  // namespace brennic
