#include "brennic/device/DeviceJobs.h"

#include <array>
#include <mutex>

#include "brennic/common/MonitorTrace.h"
#include "brennic/device/DeviceReports.h"
#include "brennic/device/MacroReport.h"

namespace brennic {

namespace {

// The mouse takes one report at a time and must have stored one before it answers the next;
// the jobs leave it the time below, which is what the mouse is known to need. Every wait is abortable in steps of
// kWaitStepMs, except the sensor's programming time.
constexpr int kWaitStepMs = 100;  // how soon a removal or shut-down ends a wait
constexpr int kMaxStatusPolls = 10;
constexpr int kMacroReadAttempts = 3;

// Status polls after the first: a mouse still busy is given longer each time.
constexpr int kSecondPollMs = 1000;
constexpr int kThirdPollMs = 1500;
constexpr int kLaterPollMs = 2000;

// After each step of a full read or a write: the mouse stores (or gathers) a whole profile
// page before it takes the next report.
constexpr int kStepGapMs = 500;
// Between a select and the read it prepares: the mouse fetches the page it selected.
constexpr int kSelectToReadMs = 200;
// First status poll after a write, by the size of what the mouse has to store: one value
// (profile, OTG speed), a performance report or a macro, the fifteen button entries.
constexpr int kValueWritePollMs = 100;
constexpr int kReportWritePollMs = 200;
constexpr int kButtonsWritePollMs = 500;
// After the OTG speed write: one value, stored quickly.
constexpr int kValueGapMs = 100;
// After a profile's macros, read or written, before the next profile's.
constexpr int kMacroProfileGapMs = 200;
// A macro read: the select needs a ready mouse, and a failed read is tried again after a pause.
constexpr int kMacroSelectPollMs = 300;
constexpr int kMacroRetryGapMs = 500;
// After a profile switch: the display shows the profile once the mouse has taken it.
constexpr int kProfileSwitchMs = 500;
// The sensor programs each firmware packet in this time; it is never cut short.
constexpr int kFirmwarePacketMs = 1000;
constexpr int kFirmwarePollMs = 200;
// After the first packet's status: the sensor's loader is ready for the second only then.
constexpr int kFirmwareLoaderMs = 500;

int StatusWait(int attempt, int firstMs) {
  switch (attempt) {
    case 0: return firstMs;
    case 1: return kSecondPollMs;
    case 2: return kThirdPollMs;
    default: return kLaterPollMs;
  }
}

}  // namespace

DeviceJobs::DeviceJobs(FeatureChannel& channel, sys::Clock& clock, MonitorState& state, SettingsBlock& settings,
                       DeviceJobHost& host, FirmwareSource firmware)
    : channel_(channel),
      clock_(clock),
      state_(state),
      settings_(settings),
      host_(host),
      firmware_(std::move(firmware)) {}

void DeviceJobs::Run(std::uintptr_t job, std::intptr_t argument) {
  std::lock_guard device(state_.deviceLock);
  // Busy is set before the presence is looked at: a removal either finds the job busy and
  // aborts it, or the job finds the mouse gone and does not start.
  state_.jobBusy = true;
  state_.jobAbort = false;
  failed_ = false;
  if (state_.deviceState.load() == kDeviceConnected && !state_.closing.load()) {
    switch (job) {
      case JOB_WRITE_CHANGED:
        if (WriteChanged() && !failed_) host_.ChangesWritten();
        if (argument == 1) (void)DownloadFirmware();  // its result changes nothing that follows
        host_.ShowProfile();
        host_.ApplyDone();
        break;
      case JOB_READ_ALL:
        if (ReadAll()) (void)SendHostState(1);  // a failure was told to the host
        break;
      case JOB_SET_PROFILE: SetProfile(); break;
      default: break;
    }
  }
  state_.jobBusy = false;
}

bool DeviceJobs::Checked(bool exchanged) {
  // The window thread's own commands (identity, host state) are no job.
  if (!exchanged && !failed_ && state_.jobBusy.load()) {
    failed_ = true;
    host_.JobFailed();
  }
  return exchanged;
}

bool DeviceJobs::Write(std::span<const std::uint8_t> report) {
  trace.Report("set", report);
  return Checked(channel_.SetFeature(report));
}

template <std::size_t N>
bool DeviceJobs::Read(std::uint8_t command, std::array<std::uint8_t, N>& out) {
  out.fill(0);
  out[five::kCommandByte] = command;
  if (!Checked(channel_.GetFeature(out))) return false;
  trace.Report("get", out);
  return true;
}

bool DeviceJobs::WriteStep(std::span<const std::uint8_t> report, int firstMs) {
  if (!Write(report)) return false;  // a write that did not go out has nothing to poll for
  return WaitDeviceReady(firstMs);
}

bool DeviceJobs::Select(int profile, std::uint8_t selector) {
  return Write(five::SelectReport(static_cast<std::uint8_t>(profile), selector));
}

void DeviceJobs::AbortableWait(int ms) {
  for (int step = 0; step < ms / kWaitStepMs; ++step) {
    if (Aborted()) return;
    clock_.SleepMs(kWaitStepMs);
  }
}

bool DeviceJobs::WaitAfterStep(int ms) {
  AbortableWait(ms);
  return !Aborted();
}

bool DeviceJobs::WaitDeviceReady(int firstMs) {
  std::uint8_t status = 0;
  bool ready = false;
  for (int attempt = 0;; ++attempt) {
    AbortableWait(StatusWait(attempt, firstMs));
    if (Aborted()) return false;
    std::array<std::uint8_t, kShortLength> answer;
    if (Read(kCmdSelect, answer)) {
      status = answer[five::selection::kStatus];
      ready = status == kStatusDone;
    } else {
      ready = false;  // a failed poll keeps the status it had
    }
    if (status != kStatusBusy || attempt + 1 >= kMaxStatusPolls) return ready;
  }
}

bool DeviceJobs::ReadIdentityLocked() {
  std::array<std::uint8_t, kIdentityLength> identity;
  if (!Read(kCmdIdentity, identity)) return false;
  host_.FirmwareVersionRead(identity[five::identity::kFirmwareVersion]);
  std::lock_guard lock(state_.settingsLock);
  settings_.mouseType = identity[five::identity::kMouseType];
  return true;
}

bool DeviceJobs::ReadIdentity() {
  std::lock_guard device(state_.deviceLock);
  return ReadIdentityLocked();
}

bool DeviceJobs::SendHostState(std::uint8_t flag) { return Write(five::ValueReport(kCmdHostState, flag)); }

bool DeviceJobs::SendHostStateAtShutdown() {
  state_.closing = true;
  if (state_.jobBusy.load()) state_.jobAbort = true;
  std::lock_guard device(state_.deviceLock);
  return SendHostState(0);
}

bool DeviceJobs::ReadAll() {
  // Each step stores what it read at once; an abort ends the job before anything is saved.
  (void)ReadIdentityLocked();  // a failed read leaves the version and type unknown, the rest goes on
  if (!WaitAfterStep(kStepGapMs)) return false;

  std::array<std::uint8_t, kShortLength> profile;
  if (Read(kCmdProfile, profile) && IsProfileIndex(profile[five::kValueByte])) {
    std::lock_guard lock(state_.settingsLock);
    settings_.currentProfile = profile[five::kValueByte];
  }
  if (!WaitAfterStep(kStepGapMs)) return false;

  for (int p = 0; p < kProfileCount; ++p) {
    (void)Select(p, kSelectPerformance);  // a lost select shows as a failed read
    clock_.SleepMs(kSelectToReadMs);
    PerformanceReport report;
    if (Read(kCmdPerformance, report)) {
      std::lock_guard lock(state_.settingsLock);
      DecodePerformance(report, settings_.profiles[p]);
    }
    if (!WaitAfterStep(kStepGapMs)) return false;
  }

  for (int p = 0; p < kProfileCount; ++p) {
    (void)Select(p, kSelectButtons);  // a lost select shows as a failed read
    clock_.SleepMs(kSelectToReadMs);
    ButtonsReport report;
    if (Read(kCmdButtons, report)) {
      std::lock_guard lock(state_.settingsLock);
      DecodeButtons(report, settings_.profiles[p]);
    }
    if (!WaitAfterStep(kStepGapMs)) return false;
  }

  std::array<std::uint8_t, kOtgLength> otg;
  if (Read(kCmdOtgSpeed, otg)) {
    std::lock_guard lock(state_.settingsLock);
    if (ProfileRecord* current = CurrentProfile(settings_)) current->OTGSpeed = otg[five::kValueByte];
  }
  if (!WaitAfterStep(kStepGapMs)) return false;

  bool macrosRead = true;
  for (int p = 0; p < kProfileCount && macrosRead; ++p) {
    for (int b = 0; b < kButtonCount; ++b) {
      std::uint8_t type;
      {
        std::lock_guard lock(state_.settingsLock);
        type = settings_.profiles[p].buttons[b].type;
      }
      if (type != kFunctionMacro) continue;
      bool read = false;
      for (int attempt = 0; attempt < kMacroReadAttempts && !read; ++attempt) {
        if (Select(p, static_cast<std::uint8_t>(b))) {
          (void)WaitDeviceReady(kMacroSelectPollMs);  // a mouse still busy fails the read below
        }
        MacroReport report;
        if (Read(kCmdMacro, report)) {
          std::lock_guard lock(state_.settingsLock);
          DecodeMacro(report, p, b, settings_.profiles[p].buttons[b]);
          read = true;
        }
        if (attempt + 1 < kMacroReadAttempts) AbortableWait(kMacroRetryGapMs);
        if (Aborted()) return false;
      }
      if (!read) {
        macrosRead = false;
        break;
      }
    }
    if (!macrosRead) break;
    // An abort here comes after a profile whose macros all arrived: what was read is kept.
    AbortableWait(kMacroProfileGapMs);
    if (Aborted()) break;
  }

  {
    std::lock_guard lock(state_.settingsLock);
    for (auto& flag : settings_.buttonChanged) flag = 0;
  }
  if (!macrosRead) return false;
  host_.SettingsRead();
  return true;
}

bool DeviceJobs::WriteChanged() {
  // Each report is built under the settings lock and sent after it is released.
  bool stored = true;  // every step went out and the mouse said it was done
  std::uint32_t profileChanged;
  int current;
  {
    std::lock_guard lock(state_.settingsLock);
    profileChanged = settings_.currentProfileChanged;
    current = settings_.currentProfile;
  }
  if (profileChanged == 1 && IsProfileIndex(current)) {
    const five::ShortReport report = five::ValueReport(kCmdProfile, static_cast<std::uint8_t>(current));
    stored = WriteStep(report, kValueWritePollMs) && stored;  // a failed write was told to the host; the next goes on
    if (!WaitAfterStep(kStepGapMs)) return false;
  }

  for (int p = 0; p < kProfileCount; ++p) {
    PerformanceReport report;
    {
      std::lock_guard lock(state_.settingsLock);
      if (settings_.performanceChanged[p] != 1) continue;
      report = EncodePerformance(settings_.profiles[p], p);
    }
    stored = WriteStep(report, kReportWritePollMs) && stored;  // as above
    if (!WaitAfterStep(kStepGapMs)) return false;
  }

  for (int p = 0; p < kProfileCount; ++p) {
    ButtonsReport report;
    {
      std::lock_guard lock(state_.settingsLock);
      bool any = false;
      for (int b = 0; b < kButtonCount; ++b) any = any || settings_.buttonChanged[p * kButtonCount + b] == 1;
      if (!any) continue;
      report = EncodeButtons(settings_.profiles[p], p);
    }
    stored = WriteStep(report, kButtonsWritePollMs) && stored;  // as above
    if (!WaitAfterStep(kStepGapMs)) return false;
  }

  five::OtgReport otg = five::OtgSpeedReport(0);
  bool otgChanged = false;
  {
    std::lock_guard lock(state_.settingsLock);
    if (const ProfileRecord* profile = CurrentProfile(settings_)) {
      otgChanged = settings_.reportChanged[settings_.currentProfile] == 1;
      otg = five::OtgSpeedReport(static_cast<std::uint8_t>(profile->OTGSpeed));
    }
  }
  if (otgChanged) {
    stored = WriteStep(otg, kValueWritePollMs) && stored;  // as above
    if (!WaitAfterStep(kValueGapMs)) return false;
  }

  for (int p = 0; p < kProfileCount; ++p) {
    for (int b = 0; b < kButtonCount; ++b) {
      MacroReport report;
      {
        std::lock_guard lock(state_.settingsLock);
        const ButtonRecord& record = settings_.profiles[p].buttons[b];
        if (settings_.buttonChanged[p * kButtonCount + b] != 1 || record.type != kFunctionMacro) continue;
        report = EncodeMacro(record, p, b);
      }
      stored = WriteStep(report, kReportWritePollMs) && stored;  // as above
      if (Aborted()) return false;
    }
    if (!WaitAfterStep(kMacroProfileGapMs)) return false;
  }
  return stored;
}

void DeviceJobs::SetProfile() {
  int current;
  {
    std::lock_guard lock(state_.settingsLock);
    current = settings_.currentProfile;
  }
  if (IsProfileIndex(current)) {
    const five::ShortReport report = five::ValueReport(kCmdProfile, static_cast<std::uint8_t>(current));
    (void)Write(report);  // a failed write was told to the host; the display still shows the profile
    AbortableWait(kProfileSwitchMs);
  }
  host_.ShowProfile();
}

bool DeviceJobs::DownloadFirmware() {
  // Nothing is sent without an image fit for this mouse; the source has said why.
  const std::optional<FirmwareBytes> image = firmware_();
  if (!image) return false;
  // The sleeps are the sensor's programming time and are not cut short; the status polls
  // still end on an abort.
  // Only the last packet's status decides the outcome: the sensor accepts the image whole.
  if (!Write(BuildFirmwarePacket(*image, 1))) return false;
  clock_.SleepMs(kFirmwarePacketMs);
  (void)WaitDeviceReady(kFirmwarePollMs);
  clock_.SleepMs(kFirmwareLoaderMs);

  const bool second = Write(BuildFirmwarePacket(*image, 2));
  clock_.SleepMs(kFirmwarePacketMs);
  if (second) (void)WaitDeviceReady(kFirmwarePollMs);

  const bool third = Write(BuildFirmwarePacket(*image, 3));
  clock_.SleepMs(kFirmwarePacketMs);
  return third && WaitDeviceReady(kFirmwarePollMs);
}

}  // namespace brennic
