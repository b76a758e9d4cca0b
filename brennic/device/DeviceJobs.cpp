#include "brennic/device/DeviceJobs.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>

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

// The pages of a step: none, the profile's page of `selector` (then the fetch wait), or the
// macro of the unit's button (then the status polls until the mouse is ready).
enum class Page { kNone, kProfilePage, kMacroButton };
// The units a step goes through: once, each profile, each button of each profile.
enum class Each { kOnce, kProfile, kButton };

// What a read's answer goes into: the working block (the settings lock is held), and what the
// host hears of once the lock is released.
struct Stored {
  SettingsBlock& block;
  std::optional<int> firmwareVersion{};
};

// A report of up to the longest the two tables exchange (a macro).
struct Report {
  std::array<std::uint8_t, kMacroLength> bytes{};
  std::size_t length = 0;

  template <std::size_t N>
  static Report Of(const std::array<std::uint8_t, N>& report) {
    static_assert(N <= kMacroLength);
    Report r;
    std::copy(report.begin(), report.end(), r.bytes.begin());
    r.length = N;
    return r;
  }
  std::span<const std::uint8_t> View() const { return {bytes.data(), length}; }
};

}  // namespace

// One row of a job's table. A read row: the page the mouse selects first, the command, its
// answer's length and what the answer does to the block; a write row: the report the block asks
// for (none while it flags no change) and the first status poll after it. Both: how often a unit
// is tried and the pause between tries, the gap after each unit, and for a step through the
// buttons the gap after each profile's.
struct JobStep {
  Each each = Each::kOnce;
  Page page = Page::kNone;
  std::uint8_t selector = 0;
  std::uint8_t command = 0;
  std::size_t length = 0;
  void (*decode)(std::span<const std::uint8_t> answer, int profile, int button, Stored& into) = nullptr;
  // Units a read leaves out (null: none).
  bool (*skip)(const SettingsBlock& block, int profile, int button) = nullptr;
  std::optional<Report> (*encode)(const SettingsBlock& block, int profile, int button) = nullptr;
  int pollMs = 0;
  int attempts = 1;  // more than one: a unit without an answer after them all fails the job
  int retryGapMs = 0;
  int gapMs = 0;
  int profileGapMs = 0;  // Each::kButton; an abort in it ends the job and keeps what was read
};

namespace {

// --- The full read ---

void StoreIdentity(std::span<const std::uint8_t> answer, int, int, Stored& into) {
  into.firmwareVersion = answer[five::identity::kFirmwareVersion];
  into.block.mouseType = answer[five::identity::kMouseType];
}

void StoreCurrentProfile(std::span<const std::uint8_t> answer, int, int, Stored& into) {
  if (IsProfileIndex(answer[five::kValueByte])) into.block.currentProfile = answer[five::kValueByte];
}

void StorePerformance(std::span<const std::uint8_t> answer, int profile, int, Stored& into) {
  DecodePerformance(answer.first<kPerformanceLength>(), into.block.profiles[profile]);
}

void StoreButtons(std::span<const std::uint8_t> answer, int profile, int, Stored& into) {
  DecodeButtons(answer.first<kButtonsLength>(), into.block.profiles[profile]);
}

void StoreOtgSpeed(std::span<const std::uint8_t> answer, int, int, Stored& into) {
  if (ProfileRecord* current = CurrentProfile(into.block)) current->OTGSpeed = answer[five::kValueByte];
}

void StoreMacro(std::span<const std::uint8_t> answer, int profile, int button, Stored& into) {
  DecodeMacro(answer, profile, button, into.block.profiles[profile].buttons[button]);
}

bool NoMacro(const SettingsBlock& block, int profile, int button) {
  return block.profiles[profile].buttons[button].type != kFunctionMacro;
}

const JobStep kIdentityStep{.command = kCmdIdentity, .length = kIdentityLength, .decode = StoreIdentity, .gapMs = kStepGapMs};

// Each step stores what it read at once; a failed read leaves its fields as they were and the
// read goes on, except for a macro, which is tried three times. An abort ends the job before
// anything is saved, except between the profiles' macros: what was read by then is kept.
const JobStep kFullRead[] = {
    kIdentityStep,
    {.command = kCmdProfile, .length = kShortLength, .decode = StoreCurrentProfile, .gapMs = kStepGapMs},
    {.each = Each::kProfile,
     .page = Page::kProfilePage,
     .selector = kSelectPerformance,
     .command = kCmdPerformance,
     .length = kPerformanceLength,
     .decode = StorePerformance,
     .gapMs = kStepGapMs},
    {.each = Each::kProfile,
     .page = Page::kProfilePage,
     .selector = kSelectButtons,
     .command = kCmdButtons,
     .length = kButtonsLength,
     .decode = StoreButtons,
     .gapMs = kStepGapMs},
    {.command = kCmdOtgSpeed, .length = kOtgLength, .decode = StoreOtgSpeed, .gapMs = kStepGapMs},
    {.each = Each::kButton,
     .page = Page::kMacroButton,
     .command = kCmdMacro,
     .length = kMacroLength,
     .decode = StoreMacro,
     .skip = NoMacro,
     .attempts = kMacroReadAttempts,
     .retryGapMs = kMacroRetryGapMs,
     .profileGapMs = kMacroProfileGapMs},
};

// --- The change write ---

std::optional<Report> CurrentProfileIfChanged(const SettingsBlock& block, int, int) {
  if (block.currentProfileChanged != 1 || !IsProfileIndex(block.currentProfile)) return std::nullopt;
  return Report::Of(five::ValueReport(kCmdProfile, static_cast<std::uint8_t>(block.currentProfile)));
}

std::optional<Report> PerformanceIfChanged(const SettingsBlock& block, int profile, int) {
  if (block.performanceChanged[profile] != 1) return std::nullopt;
  return Report::Of(EncodePerformance(block.profiles[profile], profile));
}

std::optional<Report> ButtonsIfChanged(const SettingsBlock& block, int profile, int) {
  const auto* flags = &block.buttonChanged[profile * kButtonCount];
  if (std::none_of(flags, flags + kButtonCount, [](std::uint32_t flag) { return flag == 1; })) return std::nullopt;
  return Report::Of(EncodeButtons(block.profiles[profile], profile));
}

std::optional<Report> OtgSpeedIfChanged(const SettingsBlock& block, int, int) {
  const ProfileRecord* current = CurrentProfile(block);
  if (!current || block.reportChanged[block.currentProfile] != 1) return std::nullopt;
  return Report::Of(five::OtgSpeedReport(static_cast<std::uint8_t>(current->OTGSpeed)));
}

std::optional<Report> MacroIfChanged(const SettingsBlock& block, int profile, int button) {
  const ButtonRecord& record = block.profiles[profile].buttons[button];
  if (block.buttonChanged[profile * kButtonCount + button] != 1 || record.type != kFunctionMacro) return std::nullopt;
  return Report::Of(EncodeMacro(record, profile, button));
}

// Only what the block flags as changed goes out; a failed write was told to the host and the
// next goes on. An abort ends the job at its next step.
const JobStep kChangeWrite[] = {
    {.encode = CurrentProfileIfChanged, .pollMs = kValueWritePollMs, .gapMs = kStepGapMs},
    {.each = Each::kProfile, .encode = PerformanceIfChanged, .pollMs = kReportWritePollMs, .gapMs = kStepGapMs},
    {.each = Each::kProfile, .encode = ButtonsIfChanged, .pollMs = kButtonsWritePollMs, .gapMs = kStepGapMs},
    {.encode = OtgSpeedIfChanged, .pollMs = kValueWritePollMs, .gapMs = kValueGapMs},
    {.each = Each::kButton, .encode = MacroIfChanged, .pollMs = kReportWritePollMs, .profileGapMs = kMacroProfileGapMs},
};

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

// Passes the result through unchanged, so callers can test the exchange directly. Run resets
// failed_ for the next job.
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

bool DeviceJobs::Read(std::uint8_t command, std::span<std::uint8_t> out) {
  std::fill(out.begin(), out.end(), 0);
  out[five::kCommandByte] = command;
  if (!Checked(channel_.GetFeature(out))) return false;
  trace.Report("get", out);
  return true;
}

bool DeviceJobs::WriteStep(std::span<const std::uint8_t> report, int firstMs) {
  if (!Write(report)) return false;  // a write that did not go out has nothing to poll for
  return WaitDeviceReady(firstMs);
}

// Chooses what the next Read returns: the performance settings or button table of a profile, or,
// with a button index as selector, the macro of that button.
bool DeviceJobs::Select(int profile, std::uint8_t selector) {
  return Write(five::SelectReport(static_cast<std::uint8_t>(profile), selector));
}

// Rounds down to whole steps: 250 waits 200 ms, and less than 100 returns at once. A flag set
// during the last sleep is not seen here, so callers test Aborted again.
void DeviceJobs::AbortableWait(int ms) {
  for (int step = 0; step < ms / kWaitStepMs; ++step) {
    if (Aborted()) return;
    clock_.SleepMs(kWaitStepMs);
  }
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
    // Because a failed poll leaves a busy status in place, the answers busy, failed, done take
    // three polls and return true. Running out of polls returns false, since the last one did not
    // set ready.
    if (status != kStatusBusy || attempt + 1 >= kMaxStatusPolls) return ready;
  }
}

bool DeviceJobs::ReadIdentityLocked() { return ReadUnit(kIdentityStep, {}); }

// Takes deviceLock for callers outside a job. ReadAll uses the Locked form, as Run already holds
// the lock.
bool DeviceJobs::ReadIdentity() {
  std::lock_guard device(state_.deviceLock);
  return ReadIdentityLocked();
}

bool DeviceJobs::SendHostState(std::uint8_t flag) { return Write(five::ValueReport(kCmdHostState, flag)); }

bool DeviceJobs::SendHostStateAtShutdown() {
  // This must come before waiting for deviceLock: a queued job that gets the lock first then finds
  // closing set and does nothing, and a running one is told to stop instead of being waited out.
  state_.closing = true;
  if (state_.jobBusy.load()) state_.jobAbort = true;
  std::lock_guard device(state_.deviceLock);
  return SendHostState(0);
}

bool DeviceJobs::ReadAll() {
  const Outcome outcome = RunSteps(kFullRead);
  if (outcome == Outcome::kAborted) return false;
  {
    std::lock_guard lock(state_.settingsLock);
    for (auto& flag : settings_.buttonChanged) flag = 0;
  }
  if (outcome == Outcome::kFailed) return false;
  host_.SettingsRead();
  return true;
}

bool DeviceJobs::WriteChanged() {
  // What went out stays, whatever follows; the tool hears of the end.
  unstored_ = false;
  const Outcome outcome = RunSteps(kChangeWrite);
  return outcome == Outcome::kDone && !Aborted() && !unstored_;
}

DeviceJobs::Outcome DeviceJobs::RunSteps(std::span<const JobStep> steps) {
  for (const JobStep& step : steps) {
    switch (step.each) {
      case Each::kOnce:
        if (Outcome outcome = RunUnit(step, {}); outcome != Outcome::kDone) return outcome;
        break;
      case Each::kProfile:
        for (int p = 0; p < kProfileCount; ++p) {
          if (Outcome outcome = RunUnit(step, {p}); outcome != Outcome::kDone) return outcome;
        }
        break;
      case Each::kButton:
        for (int p = 0; p < kProfileCount; ++p) {
          for (int b = 0; b < kButtonCount; ++b) {
            if (Outcome outcome = RunUnit(step, {p, b}); outcome != Outcome::kDone) return outcome;
          }
          AbortableWait(step.profileGapMs);
          if (Aborted()) return Outcome::kDone;
        }
        break;
    }
  }
  return Outcome::kDone;
}

DeviceJobs::Outcome DeviceJobs::RunUnit(const JobStep& step, Unit unit) {
  if (step.encode) {
    if (!WriteUnit(step, unit)) return Outcome::kDone;  // nothing to send, nothing to wait for
  } else {
    if (step.skip) {
      std::lock_guard lock(state_.settingsLock);
      if (step.skip(settings_, unit.profile, unit.button)) return Outcome::kDone;
    }
    bool answered = false;
    for (int attempt = 0; attempt < step.attempts && !answered; ++attempt) {
      answered = ReadUnit(step, unit);
      if (attempt + 1 < step.attempts) AbortableWait(step.retryGapMs);
      if (Aborted()) return Outcome::kAborted;
    }
    if (!answered && step.attempts > 1) return Outcome::kFailed;
  }
  AbortableWait(step.gapMs);
  return Aborted() ? Outcome::kAborted : Outcome::kDone;
}

bool DeviceJobs::ReadUnit(const JobStep& step, Unit unit) {
  switch (step.page) {
    case Page::kNone: break;
    case Page::kProfilePage:
      (void)Select(unit.profile, step.selector);  // a lost select shows as a failed read
      clock_.SleepMs(kSelectToReadMs);
      break;
    case Page::kMacroButton:
      if (Select(unit.profile, static_cast<std::uint8_t>(unit.button))) {
        (void)WaitDeviceReady(kMacroSelectPollMs);  // a mouse still busy fails the read below
      }
      break;
  }
  std::array<std::uint8_t, kMacroLength> answer;
  if (!Read(step.command, std::span(answer).first(step.length))) return false;
  Stored into{settings_};
  {
    std::lock_guard lock(state_.settingsLock);
    step.decode(std::span(answer).first(step.length), unit.profile, unit.button, into);
  }
  if (into.firmwareVersion) host_.FirmwareVersionRead(*into.firmwareVersion);
  return true;
}

bool DeviceJobs::WriteUnit(const JobStep& step, Unit unit) {
  std::optional<Report> report;
  {
    // Built under the settings lock, sent after it is released.
    std::lock_guard lock(state_.settingsLock);
    report = step.encode(settings_, unit.profile, unit.button);
  }
  if (!report) return false;
  // A failed write was told to the host; the next goes on.
  if (!WriteStep(report->View(), step.pollMs)) unstored_ = true;
  return true;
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
