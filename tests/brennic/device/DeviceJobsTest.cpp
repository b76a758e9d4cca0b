// The device jobs against the simulated mouse on the manual clock: status polls, aborts, the
// full read, the change write, the firmware download and the job thread.

#include "brennic/device/DeviceJobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <thread>

#include "brennic/core/DeviceJobThread.h"
#include "brennic/device/DeviceReports.h"
#include "brennic/device/MacroReport.h"
#include "tests/brennic/device/DeviceTestSupport.h"

namespace {

using namespace brennic;
using brennic_test::RecordingHost;
using brennic_test::SimChannel;
using Write = sim::FiveProfileState::WriteRecord;

class DeviceJobsTest : public ::testing::Test {
protected:
  DeviceJobsTest() {
    ResetSettings(settings);
    for (int p = 0; p < kProfileCount; ++p) NewProfile(settings.profiles[p], p);
    settings.currentProfile = 0;
    state.deviceState = kDeviceConnected;
  }

  sim::FiveProfileState& Mouse() { return channel.mouse.State(); }
  // Sets the abort flag at the end of the first sleep that reaches `at` ms in total.
  void AbortAt(std::int64_t at) {
    abortedAt = -1;
    clock.SetSleepHook([this, at](sys::Duration total) {
      const std::int64_t ms = std::chrono::duration_cast<sys::Millis>(total).count();
      if (ms >= at && abortedAt < 0) {
        abortedAt = ms;
        state.jobAbort = true;
      }
    });
  }
  // What the job slept after the abort was set, in ms.
  std::int64_t SleptAfterAbort() const { return clock.TotalSleptMs() - abortedAt; }

  SimChannel channel;
  sys::ManualClock clock;
  MonitorState state;
  SettingsBlock settings{};
  RecordingHost host;
  DeviceJobs jobs{channel, clock, state, settings, host, StandInFirmwareSource()};
  std::int64_t abortedAt = -1;
};

TEST_F(DeviceJobsTest, StatusPollsGrowAndGiveUpAfterTenBusyAnswers) {
  Mouse().pendingBusy = 100;
  EXPECT_FALSE(jobs.WaitDeviceReady(200));
  EXPECT_EQ(Mouse().reads[kCmdSelect], 10u);
  EXPECT_EQ(clock.TotalSleptMs(), 16700);  // 200 + 1000 + 1500 + 7 * 2000

  clock.ClearSleeps();
  Mouse().pendingBusy = 2;
  EXPECT_TRUE(jobs.WaitDeviceReady(300));
  EXPECT_EQ(clock.TotalSleptMs(), 300 + 1000 + 1500);

  // Any answer but busy or done ends the poll at once.
  clock.ClearSleeps();
  Mouse().statusResult = sim::five::kStatusFailed;
  EXPECT_FALSE(jobs.WaitDeviceReady(200));
  EXPECT_EQ(clock.TotalSleptMs(), 200);
}

TEST_F(DeviceJobsTest, FullReadStoresEveryProfileAndItsMacros) {
  // Profile 1, button 2 holds a named macro with a pause that needs an extension entry.
  ButtonRecord named{};
  named.type = kFunctionMacro;
  named.repeatCount = 2;
  SetMacroName(named, "Burst");
  named.eventCount = 2;
  named.events[0] = {0x2C, 1, 7000};
  named.events[1] = {0x2C, 2, 0};
  std::copy_n(EncodeMacro(named, 1, 2).begin(), kMacroLength, Mouse().macros[1][2].begin());
  Mouse().buttons[1][3 + 3 * 2] = kFunctionMacro;
  Mouse().currentProfile = 3;
  Mouse().otgSpeed[3] = 7;
  settings.buttonChanged[17] = 1;

  ASSERT_TRUE(jobs.ReadAll());
  EXPECT_EQ(host.settingsRead, 1);
  EXPECT_EQ(host.firmwareVersion, 0x12);
  EXPECT_EQ(settings.mouseType, 1);
  EXPECT_EQ(settings.currentProfile, 3);
  EXPECT_EQ(settings.profiles[3].OTGSpeed, 7);
  EXPECT_EQ(settings.buttonChanged[17], 0u);
  for (int p = 0; p < kProfileCount; ++p) {
    SCOPED_TRACE(p);
    const ProfileRecord& profile = settings.profiles[p];
    EXPECT_EQ(profile.CpiLevel_X[5], 40);
    EXPECT_EQ(profile.ProfileSwitchIndictor, (std::array<int, 5>{1, 3, 2, 5, 4}[p]));
    EXPECT_EQ(profile.buttons[0].type, 1);
    const ButtonRecord& macro = profile.buttons[14];
    EXPECT_EQ(macro.type, kFunctionMacro);
    EXPECT_EQ(MacroName(macro), "Pro" + std::to_string(p + 1) + "-M15");
    ASSERT_EQ(macro.eventCount, 2);
    EXPECT_EQ(macro.events[0].pauseMs, 100);
  }
  EXPECT_EQ(MacroName(settings.profiles[1].buttons[2]), "Burst");
  EXPECT_EQ(settings.profiles[1].buttons[2].events[0].pauseMs, 7000);
  // Thirteen 500 ms waits, ten 200 ms sleeps; per profile a macro select's first status wait,
  // the wait after the first read attempt and the wait between profiles; one more macro.
  EXPECT_EQ(clock.TotalSleptMs(), 13 * 500 + 10 * 200 + 5 * (300 + 500 + 200) + (300 + 500));
}

TEST_F(DeviceJobsTest, AbortBeforeTheMacrosEndsTheReadAtItsNextStepWithoutSaving) {
  // Every 100 ms moment of steps 1..5, the plain sleeps included.
  for (std::int64_t at = 100; at <= 13 * 500 + 10 * 200; at += 100) {
    SCOPED_TRACE(at);
    clock.ClearSleeps();
    state.jobAbort = false;
    AbortAt(at);
    EXPECT_FALSE(jobs.ReadAll());
    EXPECT_EQ(SleptAfterAbort(), 0);
    EXPECT_EQ(host.settingsRead, 0);
  }
}

TEST_F(DeviceJobsTest, AbortBetweenProfilesOfTheMacroReadStillSaves) {
  // Steps 1..5 take 8500 ms; profile 0's macro takes 300 ms of status wait and 500 ms after
  // its read. An abort in the 200 ms wait that follows keeps what was read.
  const std::int64_t macrosStart = 13 * 500 + 10 * 200;
  AbortAt(macrosStart + 300 + 500 + 100);
  EXPECT_TRUE(jobs.ReadAll());
  EXPECT_EQ(host.settingsRead, 1);
  EXPECT_EQ(Mouse().reads[kCmdMacro], 1u);

  // The same abort 100 ms earlier, in the wait after the read attempt, ends the job.
  state.jobAbort = false;
  clock.ClearSleeps();
  AbortAt(macrosStart + 300 + 500);
  EXPECT_FALSE(jobs.ReadAll());
  EXPECT_EQ(host.settingsRead, 1);
}

TEST_F(DeviceJobsTest, MacroReadGivesUpAfterThreeAttemptsAndDoesNotSave) {
  channel.refuseWrite = [](std::span<const std::uint8_t> r) { return r[0] == kCmdSelect && r[2] == 14; };
  EXPECT_FALSE(jobs.ReadAll());
  EXPECT_EQ(host.settingsRead, 0);
  EXPECT_EQ(channel.asked[kCmdMacro], 3);  // profile 0's macro, three times; nothing after it
}

TEST_F(DeviceJobsTest, ChangeWriteSendsExactlyTheFlaggedReports) {
  settings.currentProfile = 2;
  settings.currentProfileChanged = 1;
  settings.performanceChanged[1] = 1;
  settings.performanceChanged[4] = 2;  // only 1 counts as set
  settings.buttonChanged[3 * kButtonCount + 6] = 1;
  settings.reportChanged[2] = 1;
  settings.reportChanged[0] = 1;  // not the current profile
  ButtonRecord& macro = settings.profiles[3].buttons[6];
  macro.type = kFunctionMacro;
  macro.eventCount = 1;
  macro.events[0] = {4, 1, 0};

  jobs.WriteChanged();
  EXPECT_EQ(Mouse().writeLog, (std::vector<Write>{{kCmdProfile, 2, 0},
                                                  {kCmdPerformance, 1, 0},
                                                  {kCmdButtons, 3, 0},
                                                  {kCmdOtgSpeed, 10, 0},
                                                  {kCmdMacro, 3, 6}}));
  const PerformanceReport sent = EncodePerformance(settings.profiles[1], 1);
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), Mouse().performance[1].begin()));
}

TEST_F(DeviceJobsTest, ChangeWriteWithoutFlagsOnlyWaitsBetweenProfiles) {
  jobs.Run(JOB_WRITE_CHANGED, 0);
  EXPECT_TRUE(Mouse().writeLog.empty());
  EXPECT_EQ(clock.TotalSleptMs(), 5 * 200);
  EXPECT_EQ(host.profileShown, 1);
  EXPECT_EQ(host.applyDone, 1);
}

// Only a write whose every report the mouse took counts as stored (and is then saved).
TEST_F(DeviceJobsTest, AChangeWriteIsStoredOnlyWhenTheMouseTookEveryReport) {
  struct Case {
    const char* what;
    std::function<bool(std::span<const std::uint8_t>)> refuse;
    bool stored;
  };
  const Case cases[] = {
      {"all taken", nullptr, true},
      {"the performance refused", [](std::span<const std::uint8_t> r) { return r[0] == kCmdPerformance; }, false},
      {"the buttons refused", [](std::span<const std::uint8_t> r) { return r[0] == kCmdButtons; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.performanceChanged[1] = 1;
    settings.buttonChanged[2 * kButtonCount] = 1;
    channel.refuseWrite = c.refuse;
    host.changesWritten = 0;
    host.applyDone = 0;
    jobs.Run(JOB_WRITE_CHANGED, 0);
    EXPECT_EQ(host.changesWritten, c.stored ? 1 : 0);
    EXPECT_EQ(host.applyDone, 1);
  }
}

// Every report a job sends or asks for, with the time of the manual clock, as (ms, "set 6").
class TimedChannel final : public FeatureChannel {
public:
  TimedChannel(FeatureChannel& inner, const sys::Clock& clock) : inner_(inner), clock_(clock) {}
  bool SetFeature(std::span<const std::uint8_t> report) override {
    log.push_back({clock_.NowMs(), "set " + std::to_string(report[0])});
    return inner_.SetFeature(report);
  }
  bool GetFeature(std::span<std::uint8_t> report) override {
    log.push_back({clock_.NowMs(), "get " + std::to_string(report[0])});
    return inner_.GetFeature(report);
  }
  std::vector<std::pair<std::int64_t, std::string>> log;

private:
  FeatureChannel& inner_;
  const sys::Clock& clock_;
};

TEST_F(DeviceJobsTest, ChangeWriteAndSetProfileKeepTheMousesWaits) {
  settings.currentProfile = 2;
  settings.currentProfileChanged = 1;
  settings.performanceChanged[1] = 1;
  settings.buttonChanged[3 * kButtonCount + 6] = 1;
  settings.reportChanged[2] = 1;
  ButtonRecord& macro = settings.profiles[3].buttons[6];
  macro.type = kFunctionMacro;
  macro.eventCount = 1;
  macro.events[0] = {4, 1, 0};
  TimedChannel timed(channel, clock);
  DeviceJobs timedJobs{timed, clock, state, settings, host, StandInFirmwareSource()};
  using Log = std::vector<std::pair<std::int64_t, std::string>>;

  // Each write is followed by its first status wait, the status read and the wait after it:
  // profile (100, 500), performance (200, 500), buttons (500, 500), OTG (100, 100), then
  // 200 ms after each profile of the macro loop, the macro write's own first wait being 200.
  timedJobs.WriteChanged();
  EXPECT_EQ(timed.log, (Log{{0, "set 5"},
                            {100, "get 4"},
                            {600, "set 6"},
                            {800, "get 4"},
                            {1300, "set 7"},
                            {1800, "get 4"},
                            {2300, "set 8"},
                            {2400, "get 4"},
                            {3100, "set 9"},
                            {3300, "get 4"}}));
  EXPECT_EQ(clock.NowMs(), 3700);

  timed.log.clear();
  const std::int64_t start = clock.NowMs();
  timedJobs.SetProfile();  // the profile write, then 500 ms, then the display
  EXPECT_EQ(timed.log, (Log{{start, "set 5"}}));
  EXPECT_EQ(clock.NowMs() - start, 500);
  EXPECT_EQ(host.profileShown, 1);
}

TEST_F(DeviceJobsTest, AbortDuringTheChangeWriteEndsItAtItsNextStep) {
  settings.currentProfileChanged = 1;
  for (int p = 0; p < kProfileCount; ++p) {
    settings.performanceChanged[p] = 1;
    settings.reportChanged[p] = 1;
    settings.buttonChanged[p * kButtonCount + 14] = 1;
    settings.profiles[p].buttons[14].type = kFunctionMacro;
  }
  clock.ClearSleeps();
  jobs.WriteChanged();
  const std::int64_t full = clock.TotalSleptMs();
  for (std::int64_t at = 100; at < full; at += 100) {
    SCOPED_TRACE(at);
    clock.ClearSleeps();
    state.jobAbort = false;
    AbortAt(at);
    jobs.WriteChanged();
    EXPECT_EQ(SleptAfterAbort(), 0);
  }
}

TEST_F(DeviceJobsTest, FirmwareDownloadSendsThreeCheckedPackets) {
  ASSERT_TRUE(jobs.DownloadFirmware());
  EXPECT_EQ(Mouse().firmwarePackets, 0b111);
  EXPECT_EQ(Mouse().firmwareBadSums, 0u);  // the mouse checks each sum, the two zeros after the image too
  const FirmwareImage image = StandInSensorFirmware();
  EXPECT_TRUE(std::equal(image.begin(), image.end(), Mouse().firmwareImage.begin()));
  EXPECT_EQ(Mouse().firmwareImage[3070], 0);
  EXPECT_EQ(Mouse().firmwareImage[3071], 0);
  EXPECT_EQ(clock.TotalSleptMs(), 3500 + 3 * 200);
}

TEST_F(DeviceJobsTest, FirmwarePacketThatFailsToGoOutDoesNotStopTheNext) {
  channel.refuseWrite = [](std::span<const std::uint8_t> r) { return r[0] == kCmdFirmware && r[1] == 2; };
  EXPECT_TRUE(jobs.DownloadFirmware());
  EXPECT_EQ(Mouse().writeLog, (std::vector<Write>{{kCmdFirmware, 1, 0}, {kCmdFirmware, 3, 0}}));
  EXPECT_EQ(clock.TotalSleptMs(), 3500 + 2 * 200);

  channel.refuseWrite = [](std::span<const std::uint8_t> r) { return r[1] == 1; };
  Mouse().writeLog.clear();
  EXPECT_FALSE(jobs.DownloadFirmware());
  EXPECT_TRUE(Mouse().writeLog.empty());
}

// The environment of a run, restored afterwards.
class ScopedEnvironment {
public:
  void Set(const char* name, const char* value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(SensorFirmwareChoice, TheStandInReachesOnlyTheSimulatedMouse) {
  const std::string dir = ::testing::TempDir();
  const std::string good = dir + "/sensor-good.bin", shortFile = dir + "/sensor-short.bin";
  std::vector<std::uint8_t> userImage(3070);
  for (std::size_t i = 0; i < userImage.size(); ++i) userImage[i] = static_cast<std::uint8_t>(i * 7 + 3);
  std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(userImage.data()), 3070);
  std::ofstream(shortFile, std::ios::binary) << "too short";
  const FirmwareImage standIn = StandInSensorFirmware();
  const std::vector<std::uint8_t> standInBytes(standIn.begin(), standIn.end());

  struct Case {
    const char* backend;                    // HIDLINK_BACKEND
    const char* file;                       // BRENNIC_SENSOR_FIRMWARE
    const std::vector<std::uint8_t>* sent;  // nullptr: nothing is sent
  };
  const Case cases[] = {
      {"sim", nullptr, &standInBytes},        {nullptr, nullptr, nullptr},
      {"hidraw", nullptr, nullptr},           {"hidraw", good.c_str(), &userImage},
      {"hidraw", shortFile.c_str(), nullptr}, {"hidraw", "/nonexistent/sensor.bin", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.backend ? c.backend : "(unset)") + " " + (c.file ? c.file : "(unset)"));
    ScopedEnvironment environment;
    environment.Set("HIDLINK_BACKEND", c.backend);
    environment.Set("BRENNIC_SENSOR_FIRMWARE", c.file);
    SimChannel channel;
    sys::ManualClock clock;
    MonitorState state;
    auto settings = std::make_unique<SettingsBlock>();
    RecordingHost host;
    DeviceJobs jobs{channel, clock, state, *settings, host};
    ::testing::internal::CaptureStderr();
    const bool sent = jobs.DownloadFirmware();
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();
    auto& mouse = channel.mouse.State();
    if (c.sent) {
      EXPECT_TRUE(sent);
      EXPECT_TRUE(std::equal(c.sent->begin(), c.sent->end(), mouse.firmwareImage.begin()));
      EXPECT_EQ(diagnostics, "");
    } else {
      EXPECT_FALSE(sent);
      EXPECT_TRUE(mouse.writeLog.empty());
      EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), '\n'), 1) << diagnostics;
      EXPECT_NE(diagnostics.find("BRENNIC_SENSOR_FIRMWARE"), std::string::npos) << diagnostics;
    }
  }
}

TEST_F(DeviceJobsTest, JobsRunOnlyWhileTheMouseIsConnected) {
  state.deviceState = kDeviceRemoved;
  jobs.Run(JOB_READ_ALL, 0);
  jobs.Run(JOB_SET_PROFILE, 0);
  EXPECT_TRUE(Mouse().writeLog.empty());
  EXPECT_EQ(clock.TotalSleptMs(), 0);

  state.deviceState = kDeviceConnected;
  settings.currentProfile = 4;
  jobs.Run(JOB_SET_PROFILE, 0);
  EXPECT_EQ(Mouse().writeLog, (std::vector<Write>{{kCmdProfile, 4, 0}}));
  EXPECT_EQ(host.profileShown, 1);
  EXPECT_FALSE(state.jobBusy);
}

TEST_F(DeviceJobsTest, AJobReportsItsFirstFailedExchangeOnce) {
  struct Case {
    DeviceJob job;
    bool refuse;
    int reported;
  };
  const Case cases[] = {
      {JOB_SET_PROFILE, true, 1},
      {JOB_READ_ALL, true, 1},  // every select fails: still one report
      {JOB_READ_ALL, false, 0},
      {JOB_SET_PROFILE, false, 0},
  };
  for (const Case& c : cases) {
    host.jobFailed = 0;
    channel.refuseWrite = [&](std::span<const std::uint8_t>) { return c.refuse; };
    jobs.Run(c.job, 0);
    EXPECT_EQ(host.jobFailed, c.reported) << c.job << " " << c.refuse;
  }
  // The window thread's own commands are no job.
  host.jobFailed = 0;
  channel.refuseWrite = [](std::span<const std::uint8_t>) { return true; };
  EXPECT_FALSE(jobs.SendHostStateAtShutdown());
  EXPECT_EQ(host.jobFailed, 0);
}

TEST_F(DeviceJobsTest, ShutdownHostStateWaitsForTheRunningJobAndStopsTheQueue) {
  // The job thread stops in its first wait until the shut-down has asked it to abort.
  std::mutex m;
  std::condition_variable cv;
  bool inJob = false;
  clock.SetSleepHook([&](sys::Duration) {
    std::unique_lock lock(m);
    inJob = true;
    cv.notify_all();
    // The shut-down sets the flag and then waits for the device, so poll the flag.
    while (!state.jobAbort) cv.wait_for(lock, std::chrono::milliseconds(1));
  });
  DeviceJobThread thread(jobs);
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(thread.PostJob(JOB_READ_ALL));
  ASSERT_TRUE(thread.PostJob(JOB_READ_ALL));  // still queued at shut-down: dropped
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return inJob; });
  }
  std::thread shutdown([&] { EXPECT_TRUE(jobs.SendHostStateAtShutdown()); });
  shutdown.join();
  thread.Quit();

  EXPECT_EQ(host.settingsRead, 0);
  ASSERT_FALSE(Mouse().writeLog.empty());
  EXPECT_EQ(Mouse().writeLog.back(), (Write{kCmdHostState, 0, 0}));
  EXPECT_EQ(Mouse().writes[kCmdHostState], 1u);
  EXPECT_EQ(Mouse().reads[kCmdIdentity], 1u);  // the second read never started
}

TEST_F(DeviceJobsTest, JobThreadRunsQueuedJobsInOrder) {
  DeviceJobThread thread(jobs);
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(thread.PostJob(JOB_READ_ALL));
  ASSERT_TRUE(thread.PostJob(JOB_SET_PROFILE));
  thread.Quit();
  EXPECT_EQ(host.settingsRead, 1);
  EXPECT_EQ(Mouse().hostState, 1);
  EXPECT_EQ(Mouse().writeLog.back(), (Write{kCmdProfile, 0, 0}));
}

}  // namespace
