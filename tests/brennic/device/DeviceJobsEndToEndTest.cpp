// The job thread against the simulated mouse through the real libhidlink.so, loaded from the
// program's directory with dlopen the way the monitor loads it. Waits run on the manual
// clock; every exchange crosses the library.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "brennic/common/MonitorMessages.h"
#include "brennic/core/DeviceJobThread.h"
#include "brennic/device/DeviceJobs.h"
#include "brennic/device/DeviceReports.h"
#include "brennic/device/HidLinkLibrary.h"
#include "brennic/device/MacroReport.h"
#include "sim/FiveProfileMouse.h"
#include "tests/brennic/device/DeviceTestSupport.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace {

using namespace brennic;
using Write = sim::FiveProfileState::WriteRecord;

// Handed to the library at load and drops whatever is posted, since these tests look only at
// reports, settings and the state file.
void IgnorePost(std::uintptr_t, std::uint32_t, std::uintptr_t, std::intptr_t) {}

// The state file is the only link between a test and the mouse inside the library: SetUp writes it
// before loading the library, and Mouse() reads it back later. Changing a local FiveProfileMouse
// after SetUp would not reach the device.
class DeviceJobsEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    // Profile 2, button 5: a named macro whose pause needs an extension entry.
    sim::FiveProfileMouse mouse;
    ButtonRecord macro{};
    macro.type = kFunctionMacro;
    macro.repeatCount = 4;
    SetMacroName(macro, "Reload");
    macro.eventCount = 3;
    macro.events[0] = {0x15, 1, 7000};
    macro.events[1] = {0x15, 2, 250};
    macro.events[2] = {241, 1, 0};
    const MacroReport report = EncodeMacro(macro, 2, 5);
    std::copy(report.begin(), report.end(), mouse.State().macros[2][5].begin());
    // The button report has three bytes ahead of three per button, so button 5 starts at byte 18.
    // Without the macro type there, the full read would not fetch this button's macro.
    mouse.State().buttons[2][3 + 3 * 5] = kFunctionMacro;
    mouse.State().currentProfile = 1;
    // Saved before the library is loaded and the device opened, so the simulated mouse starts with
    // this macro.
    ASSERT_TRUE(mouse.Save(statePath.string()));

    ::setenv("HIDLINK_BACKEND", "sim", 1);
    ::setenv("HIDLINK_SIM_STATE", statePath.c_str(), 1);
    ASSERT_TRUE(library.Load(HidLinkLibrary::ProgramDirectory(), &IgnorePost)) << library.Error();
    ASSERT_TRUE(library.OpenFeatureDevice());
    ResetSettings(settings);
    for (int p = 0; p < kProfileCount; ++p) NewProfile(settings.profiles[p], p);
    // Jobs do nothing unless the mouse counts as connected.
    state.deviceState = kDeviceConnected;
  }
  void TearDown() override {
    // Closing goes through the library, so it has to come before the unload.
    library.CloseFeatureDevice();
    library.Unload();
  }

  // Quit lets the posted job finish before it returns, so the caller can check results at once. A
  // failed ASSERT here leaves only this helper, which is why the tests check settingsRead
  // themselves before going on.
  void RunJob(DeviceJob job, std::intptr_t argument = 0) {
    DeviceJobThread thread(jobs);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.PostJob(job, argument));
    thread.Quit();
  }
  // The simulated mouse as the library left it in its state file.
  sim::FiveProfileState Mouse() {
    sim::FiveProfileMouse mouse;
    EXPECT_TRUE(mouse.Load(statePath.string()));
    return mouse.State();
  }

  testing_files::TempDir dir;
  std::filesystem::path statePath = dir / "mouse.state";
  HidLinkLibrary library;
  sys::ManualClock clock;
  MonitorState state;
  SettingsBlock settings{};
  brennic_test::RecordingHost host;
  // Declared last because it is built from the members above, which must exist before it and
  // outlive it.
  DeviceJobs jobs{library, clock, state, settings, host};
};

TEST_F(DeviceJobsEndToEnd, FullReadFillsAllFiveProfilesAndTheirMacros) {
  RunJob(JOB_READ_ALL);
  ASSERT_EQ(host.settingsRead, 1);
  EXPECT_EQ(settings.currentProfile, 1);
  EXPECT_EQ(host.firmwareVersion, 0x12);
  for (int p = 0; p < kProfileCount; ++p) {
    SCOPED_TRACE(p);
    const ProfileRecord& profile = settings.profiles[p];
    EXPECT_EQ(profile.Sensitivity_X, 10);
    EXPECT_EQ((std::vector<int>(profile.CpiLevel_X, profile.CpiLevel_X + 6)), (std::vector<int>{4, 8, 12, 18, 20, 40}));
    EXPECT_EQ(profile.ProfileSwitchIndictor, (std::array<int, 5>{1, 3, 2, 5, 4}[p]));
    EXPECT_EQ(profile.buttons[4].type, kFunctionKey);
    EXPECT_EQ(profile.buttons[4].events[0].key, 4);
    const ButtonRecord& macro = profile.buttons[14];
    EXPECT_EQ(macro.type, kFunctionMacro);
    // Names count from one: profile 0, button 14 is "Pro1-M15".
    EXPECT_EQ(MacroName(macro), "Pro" + std::to_string(p + 1) + "-M15");
    EXPECT_EQ(macro.eventCount, 2);
  }
  const ButtonRecord& reload = settings.profiles[2].buttons[5];
  EXPECT_EQ(MacroName(reload), "Reload");
  EXPECT_EQ(reload.repeatCount, 4);
  ASSERT_EQ(reload.eventCount, 3);
  // The pause that needed an extension entry comes back whole and does not show up as an event of
  // its own: the count stays 3.
  EXPECT_EQ(reload.events[0].pauseMs, 7000);
  EXPECT_EQ(reload.events[1].pauseMs, 250);
  EXPECT_EQ(reload.events[2].key, 241);
  EXPECT_EQ(Mouse().hostState, 1);
}

TEST_F(DeviceJobsEndToEnd, ChangeWriteSendsExactlyTheFlaggedReportsThenTheFirmware) {
  RunJob(JOB_READ_ALL);
  ASSERT_EQ(host.settingsRead, 1);
  // The full read may leave writes in the log as well; only entries after this point belong to the
  // change write.
  const std::size_t before = Mouse().writeLog.size();

  settings.profiles[0].Sensitivity_X = 20;
  settings.performanceChanged[0] = 1;
  settings.profiles[4].buttons[3].type = 57;
  // The flags form one flat array, profile times kButtonCount plus button, so this marks button 3
  // of profile 4.
  settings.buttonChanged[4 * kButtonCount + 3] = 1;
  ButtonRecord& reload = settings.profiles[2].buttons[5];
  reload.events[0].pauseMs = 100;
  settings.buttonChanged[2 * kButtonCount + 5] = 1;
  // The argument 1 asks for the firmware download after the changes; with 0 the job sends the
  // changes alone.
  RunJob(JOB_WRITE_CHANGED, 1);

  const sim::FiveProfileState mouse = Mouse();
  const std::vector<Write> written(mouse.writeLog.begin() + static_cast<std::ptrdiff_t>(before), mouse.writeLog.end());
  // Button reports go out per profile, and all of them precede the macros. Profile 2's flag yields
  // both a button report and a macro because button 5 is a macro; button 3 of profile 4 has type
  // 57 and needs only the button report. The firmware follows as packets 1 to 3.
  EXPECT_EQ(written, (std::vector<Write>{{kCmdPerformance, 0, 0},
                                         {kCmdButtons, 2, 0},
                                         {kCmdButtons, 4, 0},
                                         {kCmdMacro, 2, 5},
                                         {kCmdFirmware, 1, 0},
                                         {kCmdFirmware, 2, 0},
                                         {kCmdFirmware, 3, 0}}));
  EXPECT_EQ(mouse.performance[0][6], 32);
  // Button 3 starts at byte 3 + 3 * 3 = 12; type 57 is sent as the bytes 5, 1, 4.
  EXPECT_EQ((std::vector<int>{mouse.buttons[4][12], mouse.buttons[4][13], mouse.buttons[4][14]}),
            (std::vector<int>{5, 1, 4}));
  // One bit for each of the three packets received.
  EXPECT_EQ(mouse.firmwarePackets, 0b111);
  const FirmwareImage image = StandInSensorFirmware();
  // Compares only the length of the image; the mouse's buffer is longer and ends in padding zeros.
  EXPECT_TRUE(std::equal(image.begin(), image.end(), mouse.firmwareImage.begin()));
  EXPECT_EQ(host.applyDone, 1);
}

TEST(HidLinkBinding, MissingLibraryOrFunctionLeavesAMonitorWithoutDevice) {
  testing_files::TempDir empty;
  HidLinkLibrary library;
  EXPECT_FALSE(library.Load(empty.Path()));
  EXPECT_NE(library.Error().find("libhidlink.so"), std::string::npos);

  // Here the library file is found but lacks a function. The error names that function, and the
  // object must not count as loaded with only part of its calls bound.
  EXPECT_FALSE(library.Load(PARTIAL_HIDLINK_DIR));
  EXPECT_NE(library.Error().find("GetFeature"), std::string::npos);
  EXPECT_FALSE(library.Loaded());

  // Every call is then harmless and every exchange fails.
  library.OpenDevMonitor(1, kDeviceEventMessage, kDevicePresenceMessage);
  EXPECT_FALSE(library.OpenFeatureDevice());
  std::uint8_t report[3] = {kCmdSelect, 0, 0};
  EXPECT_FALSE(library.SetFeature(report));
  EXPECT_FALSE(library.GetFeature(report));
  library.CloseFeatureDevice();
  library.CloseDevMonitor();
}

}  // namespace
