// Device events and the host actions they call for.

#include <algorithm>
#include <condition_variable>
#include <initializer_list>
#include <map>
#include <sstream>
#include <thread>

#include "brennic/actions/KeyCodes.h"
#include "brennic/common/MonitorMessages.h"
#include "brennic/common/MonitorTrace.h"
#include "brennic/core/OsdLink.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/WindowQuery.h"
#include "tests/brennic/monitor/MonitorFixture.h"

namespace brennic_test {
namespace {

using namespace brennic;

constexpr std::uint8_t kKeyA = 4;  // the usage of the A key
// Button records store HID usages while injected input carries virtual-key codes, so a key set up
// as 4 is expected in the trail as 'A' (65). The tests use one constant for each side, and mixing
// them up makes a comparison fail.
constexpr std::uint16_t kVkA = 'A';

// (virtual key, down) of each injected key, in order.
using KeyTrail = std::vector<std::pair<int, bool>>;
// Inputs of another kind, such as wheel steps, are dropped, so a test that must rule those out has
// to look at the raw inputs as well.
KeyTrail Trail(const std::vector<input::InjectedInput>& inputs) {
  KeyTrail out;
  for (const auto& i : inputs) {
    if (i.kind == input::InjectedInput::Kind::kKey) out.emplace_back(i.code, i.down);
  }
  return out;
}

// Keeps MacroThread in the pause after its `inputs`-th injection until the test opens it.
class MacroPauseGate {
public:
  // Must be built on the test's own thread, because that thread's id is kept and its sleeps pass
  // straight through; otherwise the test would block itself. Another thread is held only if
  // exactly `inputs` injections are recorded when it sleeps, so with 2 a macro runs through its
  // first pause and stops in its second. Build the gate before the press that starts the macro.
  MacroPauseGate(sys::ManualClock& clock, const input::RecordingInputInjector& injected, std::size_t inputs)
      : clock_(clock) {
    const auto main = std::this_thread::get_id();
    clock.SetSleepHook([this, main, &injected, inputs](sys::Duration) {
      if (std::this_thread::get_id() == main || injected.Inputs().size() != inputs) return;
      std::unique_lock lock(mutex_);
      opened_.wait(lock, [this] { return open_; });
    });
  }
  // Opens before the hook is taken away, so a macro thread still waiting is let go even when a
  // failed ASSERT leaves the test early. The hook captures this object and must not stay on the
  // clock after it.
  ~MacroPauseGate() {
    Open();
    clock_.SetSleepHook(nullptr);
  }
  void Open() {
    {
      // The flag changes under the mutex so that the waiting thread cannot test it, miss the
      // notification and then sleep on. It stays set, so a pause reached after opening does not
      // block.
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

private:
  sys::ManualClock& clock_;
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// A key function is one event holding the key's usage and a modifier mask. By the expectations in
// this file, 0x02 is Shift and 0x04 is Ctrl, while bit 0 switches the modifiers off: 0x05 presses
// the key without Ctrl.
void MakeKey(ButtonRecord& b, std::uint8_t key, std::uint8_t modifiers) {
  b.type = kFunctionKey;
  b.eventCount = 1;
  b.events[0] = {key, modifiers, 0};
}

// A macro of `steps` (key, 1 press or 2 release, pause), with the name the display shows and
// its repeat count (0: once).
void MakeMacro(ButtonRecord& b, std::initializer_list<MacroEvent> steps, std::string_view name = "", int repeat = 0) {
  b.type = kFunctionMacro;
  SetMacroName(b, name);
  b.repeatCount = repeat;
  b.eventCount = static_cast<std::uint16_t>(steps.size());
  // The copy has no bound of its own, so `steps` must fit the record's event array. Events beyond
  // eventCount keep what an earlier setup left there.
  std::copy(steps.begin(), steps.end(), b.events);
}

// Runs each case through a press and a release of button 1 and compares the whole key trail.
// Modifiers go down in the order Ctrl (17), Shift (16), Alt (18), Windows (91) and come up in
// reverse, with the key innermost. The recorded sleeps are compared as well.
TEST_F(MonitorTest, KeyFunctionsPressTheirModifiersAroundTheKey) {
  struct Case {
    std::uint8_t key;
    std::uint8_t modifiers;
    KeyTrail expected;
  };
  const Case cases[] = {
      {kKeyA, 0x00, {{kVkA, true}, {kVkA, false}}},
      {kKeyA, 0x05, {{kVkA, true}, {kVkA, false}}},  // bit 0: no modifiers at all
      {kKeyA, 0x06, {{17, true}, {16, true}, {kVkA, true}, {kVkA, false}, {16, false}, {17, false}}},
      {kKeyA,
       0x1E,
       {{17, true},
        {16, true},
        {18, true},
        {91, true},
        {kVkA, true},
        {kVkA, false},
        {91, false},
        {18, false},
        {16, false},
        {17, false}}},
      {0xE5, 0x00, {{16, true}, {16, false}}},  // right Shift as the key: the generic Shift
      {0x00, 0x04, {{17, true}, {17, false}}},  // no key: the modifiers alone
  };
  Start();
  for (const Case& c : cases) {
    Reconfigure([&](SettingsBlock& b) { MakeKey(b.profiles[0].buttons[0], c.key, c.modifiers); });
    // What an earlier case or the reconfiguration recorded is dropped here, so that both
    // comparisons see this press and release alone.
    keys.Clear();
    clock.ClearSleeps();
    Event(0x4000, 1);
    // In the value of a button event the low byte is the button, counted from 1, and a high byte
    // of 1 means release: 0x0101 is button 1, buttons[0], coming up.
    Event(0x4000, 0x0101);
    EXPECT_EQ(Trail(Keys()), c.expected) << int(c.key) << " " << int(c.modifiers);
    // A 1 ms pause after each modifier goes down and before each comes up.
    const std::size_t modifierCount = (c.expected.size() - (c.key ? 2 : 0)) / 2 * 2;
    // Each modifier adds two entries to the trail and two pauses. For 0x1E the trail has 10
    // entries; without the key's own 2, that leaves 8 pauses of 1 ms. With key 0 nothing is
    // subtracted, so Ctrl alone gives 2.
    EXPECT_EQ(clock.SleepsMs(), std::vector<std::int64_t>(modifierCount, 1)) << int(c.modifiers);
  }
}

TEST_F(MonitorTest, AHeldKeyRepeatsAfterASecondEvery100MsUntilReleased) {
  Start();
  Reconfigure([](SettingsBlock& b) {
    MakeKey(b.profiles[0].buttons[0], kKeyA, 0);
    MakeKey(b.profiles[0].buttons[1], 224, 0);  // left Ctrl
  });
  Event(0x4000, 1);
  AdvanceTimers(990);
  EXPECT_EQ(Trail(Keys()), (KeyTrail{{kVkA, true}}));
  // 990 + 310 = 1300 ms since the press, so the repeat falls due at 1000, 1100, 1200 and 1300.
  // Each repeat is an up followed by a down, which leaves the key down and the final release still
  // to come.
  AdvanceTimers(310);
  KeyTrail expected{{kVkA, true}};
  for (int i = 0; i < 4; ++i) expected.insert(expected.end(), {{kVkA, false}, {kVkA, true}});  // 1000..1300 ms
  EXPECT_EQ(Trail(Keys()), expected);
  Event(0x4000, 0x0101);
  AdvanceTimers(1500, 100);
  expected.push_back({kVkA, false});
  EXPECT_EQ(Trail(Keys()), expected);

  // A modifier key is held, never repeated.
  keys.Clear();
  Event(0x5000, 2);
  AdvanceTimers(1500, 100);
  Event(0x5000, 0x0102);
  EXPECT_EQ(Trail(Keys()), (KeyTrail{{17, true}, {17, false}}));
}

// Each key went down before it came up, once, and none is left down.
::testing::AssertionResult Balanced(const KeyTrail& trail) {
  // A key not seen before reads as up (false), so an up without a down fails on its first entry.
  // For example, {17 down, 65 down, 65 up} passes the first loop and fails the second with 17 left
  // down.
  std::map<int, bool> down;
  for (auto [vk, d] : trail) {
    if (down[vk] == d) return ::testing::AssertionFailure() << "key " << vk << (d ? " down twice" : " up while up");
    down[vk] = d;
  }
  for (auto [vk, d] : down) {
    if (d) return ::testing::AssertionFailure() << "key " << vk << " left down";
  }
  return ::testing::AssertionSuccess();
}

// The moments after which no release comes from the mouse, or comes through another
// profile's buttons, while a key function or a volume key is held.
enum class Moment { kRemoval, kProfileByMouse, kProfileByProgram, kJobFailure, kExit };
struct HeldCase {
  // Becomes the last part of the gtest test name, so it must be unique and must not contain spaces
  // or dashes.
  const char* name;
  bool volume;  // the volume-up key instead of a key function with Ctrl
  Moment moment;
};

class HeldInputTest : public MonitorTest, public ::testing::WithParamInterface<HeldCase> {};

// Holds a key function or the volume key until it repeats, brings about the moment, then counts
// the injected keys. Later time and the late release must not raise that count, and the whole
// trail must balance. The volume key is injected as complete taps, so for it the point is that the
// tapping stops.
TEST_P(HeldInputTest, EverythingHeldIsLetGoOnceAndNothingRepeatsAfter) {
  const HeldCase& c = GetParam();
  constexpr std::uint8_t kKeyB = 5;
  Start();
  Reconfigure([](SettingsBlock& b) {
    // The two profiles give the same button different keys. If the release were looked up in the
    // profile that is current by then, B would come up and A and Ctrl would stay down.
    MakeKey(b.profiles[0].buttons[0], kKeyA, 0x04);  // Ctrl+A
    MakeKey(b.profiles[1].buttons[0], kKeyB, 0);     // the same button in the next profile
    SetFieldText(b.profiles[1].GameFile, "game.exe");
  });
  c.volume ? Event(0xF000, 38) : Event(0x4000, 1);
  // 1250 ms is past the key's repeats at 1000, 1100 and 1200 and the volume key's at 300, 600, 900
  // and 1200, so the moment falls between two repeats.
  AdvanceTimers(1250, 50);  // repeating by now
  // Copied now because the exit case destroys the window, and the checks further down still have
  // to ask about the old handle.
  const HWND window = monitor->m_hWnd;

  switch (c.moment) {
    case Moment::kRemoval: monitor->SendMessage(UM_DEVICE_PRESENCE, 0, 0); break;
    case Moment::kProfileByMouse: Event(0x3000, 2); break;
    case Moment::kProfileByProgram: {
      const HWND game = backend->AddForeignWindow({"GameClass", "Game", {0, 0, 80, 60}, nullptr, WS_VISIBLE, 4242});
      executables[4242] = "game.exe";
      backend->SetForeground(game);
      // The foreground program is looked at on a timer, so each poll also moves the simulated time
      // on by 50 ms; pumping messages alone would not bring the switch about.
      ASSERT_TRUE(PumpUntil([&] {
        AdvanceTimers(50, 50);
        return monitor->Settings().currentProfile == 1;
      }));
      break;
    }
    case Moment::kJobFailure: {
      bridge.present = false;  // gone, and the removal not noticed yet
      SettingsBlock block = monitor->Settings();
      block.performanceChanged[0] = 1;
      ToolWrites(block, UM_APPLY_ALL_SETTING);
      // The apply is worked off by a job on another thread. Its UM_CFG_APPLY_DONE comes even
      // though the device is gone, and it marks the point from which the keys must be up.
      ASSERT_TRUE(PumpUntil([&] {
        const auto posts = PostsTo(tool);
        return std::find(posts.begin(), posts.end(), Post{UM_CFG_APPLY_DONE, 0, 0}) != posts.end();
      }));
      break;
    }
    case Moment::kExit:
      monitor->PostMessage(WM_CLOSE);  // as the tray menu's exit and the session's signals do
      // PostMessage only queues the close, so the window is still there until the queue has been
      // pumped.
      Pump();
      ASSERT_FALSE(::IsWindow(window));
      break;
  }
  Pump();
  // Taken after the pump, so releases that were still queued count as part of the moment and not
  // as input after it.
  const std::size_t afterMoment = Keys().size();
  // Time passes and the mouse's button comes up: nothing more is typed.
  if (::IsWindow(window)) {
    // After the exit there is no window left to receive timers or events, so this part is skipped.
    // In the release value 0x0126 the low byte 0x26 is 38, the volume code pressed above.
    AdvanceTimers(5000, 100);
    c.volume ? Event(0xF000, 0x0126) : Event(0x4000, 0x0101);
  }
  const KeyTrail trail = Trail(Keys());
  EXPECT_EQ(trail.size(), afterMoment) << "input after the moment";
  EXPECT_TRUE(Balanced(trail));
  if (!c.volume) {
    // Guards the iterator arithmetic below, which needs two entries. The last two must be A up and
    // then Ctrl up, the reverse of the order in which they went down.
    ASSERT_GE(trail.size(), 2u);
    EXPECT_EQ((KeyTrail(trail.end() - 2, trail.end())), (KeyTrail{{kVkA, false}, {17, false}}));
  }
}

// The combinations are written out by hand, so a new Moment is not tested until a line is added
// here. The lambda makes the case's name the test's name.
INSTANTIATE_TEST_SUITE_P(Moments, HeldInputTest,
                         ::testing::Values(HeldCase{"KeyAtRemoval", false, Moment::kRemoval},
                                           HeldCase{"VolumeAtRemoval", true, Moment::kRemoval},
                                           HeldCase{"KeyAtProfileByMouse", false, Moment::kProfileByMouse},
                                           HeldCase{"VolumeAtProfileByMouse", true, Moment::kProfileByMouse},
                                           HeldCase{"KeyAtProfileByProgram", false, Moment::kProfileByProgram},
                                           HeldCase{"KeyAtJobFailure", false, Moment::kJobFailure},
                                           HeldCase{"VolumeAtJobFailure", true, Moment::kJobFailure},
                                           HeldCase{"KeyAtExit", false, Moment::kExit},
                                           HeldCase{"VolumeAtExit", true, Moment::kExit}),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

TEST_F(MonitorTest, RemovalStopsAPlayingMacroAndLetsGoOfItsKey) {
  Start();
  Reconfigure([](SettingsBlock& b) {
    // The number in each step is the pause after it, so the 3000 ms follow the key's press, and
    // the macro has A down when the removal arrives.
    MakeMacro(b.profiles[0].buttons[2], {{kKeyA, 1, 3000}, {kKeyA, 2, 10}});  // held three seconds, repeating
  });
  // The macro thread waits in its first pause until the removal has been handled.
  MacroPauseGate gate(clock, macroKeys, 1);
  Event(0x4000, 3);
  ASSERT_TRUE(PumpUntil([&] { return macroKeys.Inputs().size() == 1; }));
  // SendMessage returns once the window has handled the removal, so opening the gate afterwards
  // guarantees that the macro thread wakes to a removal already dealt with.
  monitor->SendMessage(UM_DEVICE_PRESENCE, 0, 0);
  gate.Open();
  ASSERT_TRUE(PumpUntil([&] { return macroKeys.Inputs().size() >= 4; }));
  // The wait above ends as soon as four inputs are there. This real pause gives the macro thread
  // time to inject a fifth, which the exact comparison would then catch.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The repeat under way ends, then the key comes up; the rest of the three seconds is gone.
  EXPECT_EQ(Trail(macroKeys.Inputs()), (KeyTrail{{kVkA, true}, {kVkA, false}, {kVkA, true}, {kVkA, false}}));
}

TEST_F(MonitorTest, AMacroButtonPlaysItsMacroAndShowsItsNameOnTheDisplay) {
  WriteOsdSetting(0, 1);
  Start();
  Reconfigure([](SettingsBlock& b) { MakeMacro(b.profiles[0].buttons[2], {{kKeyA, 1, 10}, {kKeyA, 2, 10}}, "连招", 1); });
  Event(0x4000, 3);
  ASSERT_TRUE(PumpUntil([&] { return macroKeys.Inputs().size() == 2; }));
  EXPECT_EQ(Trail(macroKeys.Inputs()), (KeyTrail{{kVkA, true}, {kVkA, false}}));
  // The number shown is the button's index from 0: event value 3 is buttons[2], hence "2".
  EXPECT_EQ(Ini("MacroOSD", "Number"), "2");
  EXPECT_EQ(Ini("MacroOSD", "MacroName"), "连招");
  EXPECT_EQ(PostsTo(display), (std::vector<Post>{{UM_OSD_SHOW, kOsdShowMacro, 0}}));

  // Class 0x5000 plays it too, without the display.
  ClearPosts();
  Event(0x5000, 3);
  // The recorded inputs were not cleared, so the second run brings the total to 4.
  ASSERT_TRUE(PumpUntil([&] { return macroKeys.Inputs().size() == 4; }));
  EXPECT_TRUE(PostsTo(display).empty());
}

TEST_F(MonitorTest, TheDisplayShowsProfilesAndMacroNamesOnlyWhenItsFlagIsOne) {
  struct Case {
    int showProfile;  // offset 8 of the display settings
    int showMacro;    // offset 12
    bool profileShown;
    bool macroShown;
  };
  // The case with 2 in both places shows that a flag is compared with 1 and not merely tested for
  // being non-zero.
  const Case cases[] = {{1, 0, true, false}, {0, 1, false, true}, {2, 2, false, false}, {1, 1, true, true}};
  Start();
  Reconfigure([](SettingsBlock& b) {
    for (ProfileRecord& p : b.profiles) MakeMacro(p.buttons[2], {{kKeyA, 1, 10}, {kKeyA, 2, 10}}, "M", 1);
  });
  int profile = 1;
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.showProfile) + "/" + std::to_string(c.showMacro);
    WriteOsdSetting(c.showProfile, c.showMacro);
    // Puts a marker in place of the macro number. If it is still "none" after the macro, nothing
    // was written for the display; without it, the "2" of an earlier case could pass for a new
    // one.
    ASSERT_TRUE(sys::UpdateIniFile(
        dir / "config.ini", [](sys::IniFile& ini) { ini.SetString(kMacroOsdSection, kMacroNumberKey, "none"); }));
    // The tool's apply makes the monitor read the display settings again.
    ClearPosts();
    ToolWrites(monitor->Settings(), UM_APPLY_ALL_SETTING);
    // The tool's answer shows that the apply has been worked off. The rest is then pumped and
    // cleared, so that posts caused by the apply are not taken for those of the events below.
    ASSERT_TRUE(PumpUntil([&] { return !PostsTo(tool).empty(); }));
    Pump();
    ClearPosts();
    macroKeys.Clear();

    // Steps through the profile indexes 2, 3, 4, 1, so each case switches to a profile that is not
    // the current one. The mouse counts from 1, so index 2 is sent as 3, and the display gets the
    // index in the upper 16 bits of its LPARAM.
    profile = profile % 4 + 1;
    Event(0x3000, static_cast<std::uint16_t>(profile + 1));
    Event(0x4000, 3);
    ASSERT_TRUE(PumpUntil([&] { return macroKeys.Inputs().size() == 2; })) << what;  // played either way
    const std::vector<Post> posts = PostsTo(display);
    auto posted = [&](Post p) { return std::find(posts.begin(), posts.end(), p) != posts.end(); };
    EXPECT_EQ(posted({UM_OSD_SHOW, kOsdShowProfile, LPARAM(profile) << 16}), c.profileShown) << what;
    EXPECT_TRUE(posted({UM_OSD_SHOW, kOsdShowMessage, 0})) << what;
    EXPECT_EQ(posted({UM_OSD_SHOW, kOsdShowMacro, 0}), c.macroShown) << what;
    EXPECT_EQ(Ini("MacroOSD", "Number"), c.macroShown ? "2" : "none") << what;
  }
}

TEST_F(MonitorTest, ASecondMacroPressStopsThePlayingMacroAndReleasesWhatItHolds) {
  Start();
  Reconfigure([](SettingsBlock& b) {
    // The steps do not release Ctrl (224), so the closing {17, up} in the expected trail has to
    // come from the monitor letting go of what the macro holds.
    MakeMacro(b.profiles[0].buttons[2], {{224, 1, 10}, {kKeyA, 1, 10}, {kKeyA, 2, 10}});  // Ctrl, A down; A up
  });
  // The macro thread waits in its second pause until the test lets it go on.
  MacroPauseGate gate(clock, macroKeys, 2);
  Event(0x4000, 3);
  ASSERT_TRUE(PumpUntil([&] { return macroKeys.Inputs().size() == 2; }));
  // Arrives while the macro thread stands in the pause after its second input, with Ctrl and A
  // both down. Opening the gate before this press would let the macro run on and make the result
  // depend on timing.
  Event(0x4000, 3);
  gate.Open();
  ASSERT_TRUE(PumpUntil([&] { return macroKeys.Inputs().size() == 4; }));
  EXPECT_EQ(Trail(macroKeys.Inputs()), (KeyTrail{{17, true}, {kVkA, true}, {kVkA, false}, {17, false}}));
}

TEST_F(MonitorTest, TheMouseSwitchingProfilesTellsEveryone) {
  WriteOsdSetting(1, 0);
  Start();
  Reconfigure([](SettingsBlock& b) { b.profiles[2].DbleClickSpeed = 777; });
  // Read after the reconfiguration, which may itself write to the mouse, so the comparison below
  // covers the profile event alone.
  const auto writesBefore = bridge.MouseState().writes;
  Event(0x3000, 3);
  EXPECT_EQ(monitor->Settings().currentProfile, 2);
  EXPECT_EQ(SharedBlock().currentProfile, 2);
  EXPECT_EQ(Ini("Setting", "CurrentProfile"), "2");
  EXPECT_EQ(Ini("OSDData", "Message"), "Profile 3");
  EXPECT_EQ(registry.ReadValue(sys::RegistryRoot::kCurrentUser, "Control Panel\\Mouse", "DoubleClickSpeed"), "777");
  EXPECT_EQ(pointer.DoubleClickTime(), 777);
  EXPECT_EQ(PostsTo(tool), (std::vector<Post>{{UM_CFG_PROFILE_CHANGED, 0, 0}, {UM_CFG_STATE_CHANGED, 0, 0}}));
  EXPECT_EQ(PostsTo(display),
            (std::vector<Post>{{UM_OSD_SHOW, kOsdShowProfile, LPARAM(2) << 16}, {UM_OSD_SHOW, kOsdShowMessage, 0}}));
  EXPECT_EQ(bridge.MouseState().writes, writesBefore);  // the mouse made the change itself

  ClearPosts();
  // The mouse names profiles 1 to 5. The values on either side of that range must change neither
  // the current profile nor tell the tool anything.
  Event(0x3000, 6);
  Event(0x3000, 0);
  EXPECT_EQ(monitor->Settings().currentProfile, 2);
  EXPECT_TRUE(PostsTo(tool).empty());
}

TEST_F(MonitorTest, SettingsTheMouseChangedAreRecordedAndSharedOnly) {
  struct Case {
    std::uint16_t eventClass, value;
    int cpiStep, sensitivityX, sensitivityY, pollingRate;
    bool told;
  };
  Start();
  const ProfileRecord before = monitor->Settings().profiles[0];
  // The rows build on each other: each one expects the values left by the rows before it. Steps
  // and polling rates are sent from 1 and stored from 0, so 3 becomes step 2. A sensitivity event
  // carries Y in the high byte and X in the low one, and a byte that is not accepted leaves its
  // own axis unchanged: 0x0715 sets Y to 7 and keeps X.
  const Case cases[] = {
      {0xB000, 3, 2, before.Sensitivity_X, before.Sensitivity_Y, before.PollingRate, true},
      {0xB000, 7, 2, before.Sensitivity_X, before.Sensitivity_Y, before.PollingRate, false},
      {0xC000, 0x0500, 2, before.Sensitivity_X, 5, before.PollingRate, true},
      {0xC000, 0x0715, 2, before.Sensitivity_X, 7, before.PollingRate, true},  // 21 is no sensitivity
      {0xC000, 0x0C0C, 2, 12, 12, before.PollingRate, true},
      {0xD000, 2, 2, 12, 12, 1, true},
      {0xD000, 5, 2, 12, 12, 1, false},
  };
  const auto writesBefore = bridge.MouseState().writes;
  for (const Case& c : cases) {
    ClearPosts();
    Event(c.eventClass, c.value);
    const ProfileRecord now = monitor->Settings().profiles[0];
    const ProfileRecord shared = SharedBlock().profiles[0];
    const std::string what = std::to_string(c.eventClass) + "/" + std::to_string(c.value);
    EXPECT_EQ(now.CpiStep, c.cpiStep) << what;
    EXPECT_EQ(now.Sensitivity_X, c.sensitivityX) << what;
    EXPECT_EQ(now.Sensitivity_Y, c.sensitivityY) << what;
    EXPECT_EQ(now.PollingRate, c.pollingRate) << what;
    EXPECT_EQ(shared.CpiStep, now.CpiStep) << what;
    EXPECT_EQ(shared.Sensitivity_Y, now.Sensitivity_Y) << what;
    const std::vector<Post> told{{UM_CFG_STATE_CHANGED, 0, 0}};
    EXPECT_EQ(PostsTo(tool), c.told ? told : std::vector<Post>{}) << what;
  }
  EXPECT_EQ(bridge.MouseState().writes, writesBefore);
}

TEST_F(MonitorTest, TheProgramInTheForegroundChoosesItsProfile) {
  WriteOsdSetting(1, 0);
  Start();
  Reconfigure([](SettingsBlock& b) {
    // The entry has a Windows path, lower case and a trailing space, while the running program is
    // reported as GAME.EXE; they must still match. Profile 3 names the same file under another
    // folder, and the lower index wins.
    SetFieldText(b.profiles[2].GameFile, "C:\\Games\\game.exe ");
    SetFieldText(b.profiles[3].GameFile, "/opt/other/game.exe");
  });
  const HWND game = backend->AddForeignWindow({"GameClass", "Game", {0, 0, 800, 600}, nullptr, WS_VISIBLE, 4242});
  executables[4242] = "GAME.EXE";
  backend->SetForeground(game);
  // The timer started with the window; the first read took 200 ms of it.
  AdvanceTimers(1700, 100);
  EXPECT_EQ(monitor->Settings().currentProfile, 0);
  // 200 + 1700 = 1900 ms is still short of the 2000 ms at which the foreground is looked at; these
  // 100 ms reach it.
  AdvanceTimers(100);
  EXPECT_EQ(monitor->Settings().currentProfile, 2);
  EXPECT_EQ(SharedBlock().currentProfile, 2);
  // Unlike a switch made on the mouse, this one has to be written to the device. That happens in a
  // job, so it is waited for rather than checked at once.
  EXPECT_TRUE(PumpUntil([&] { return bridge.MouseState().currentProfile == 2; }));
  EXPECT_TRUE(PumpUntil([&] { return PostsTo(display).size() == 2; }));  // the switch and the job
  EXPECT_EQ(PostsTo(tool), (std::vector<Post>{{UM_CFG_PROFILE_CHANGED, 0, 0}}));
  EXPECT_EQ(PostsTo(display)[0], (Post{UM_OSD_SHOW, kOsdShowProfile, LPARAM(2) << 16}));

  ClearPosts();
  // Two more periods of 2000 ms with the same program in front must not announce the switch again.
  AdvanceTimers(4000, 100);
  EXPECT_TRUE(PostsTo(tool).empty());
}

// In a Wayland session the X server shows only X programs: the foreground and the window under
// the cursor it reports may be stale, so neither decides anything.
TEST_F(MonitorTest, AWaylandSessionSwitchesNoProfileByProgramAndTiltsThroughTheInjector) {
  setup.waylandSession = true;
  std::ostringstream traced;
  trace.SetOutput(&traced);
  Start();
  // Detaches the trace from the local stream, which ends with this test, and keeps later output
  // out of the text examined below.
  trace.SetOutput(nullptr);
  const std::string line = std::string("brennic: ") + kWaylandFallbackTrace + "\n";
  // Equal first and last positions rule out a second occurrence, but they are also equal when the
  // line is absent, so the next check is needed as well.
  EXPECT_EQ(traced.str().find(line), traced.str().rfind(line));  // once
  EXPECT_NE(traced.str().find(line), std::string::npos) << traced.str();

  Reconfigure([](SettingsBlock& b) {
    SetFieldText(b.profiles[2].GameFile, "game.exe");
    b.profiles[0].TiltSpeed = 2;
  });
  const HWND game = backend->AddForeignWindow({"GameClass", "Game", {0, 0, 800, 600}, nullptr, WS_VISIBLE, 4242});
  executables[4242] = "game.exe";
  backend->SetForeground(game);
  AdvanceTimers(4000, 100);
  EXPECT_EQ(monitor->Settings().currentProfile, 0);

  // A spreadsheet under the cursor would have its scroll bar clicked on X11.
  backend->AddForeignWindow({"EXCEL7", "", {0, 0, 800, 600}, nullptr, WS_VISIBLE | WS_HSCROLL, 4242});
  // The point lies inside the 800 by 600 spreadsheet window, which has a horizontal scroll bar.
  // The tilt must still come out as wheel input, two steps for a TiltSpeed of 2.
  backend->MoveTo({300, 300});
  keys.Clear();
  ClearPosts();
  Event(0x1000, 255);  // tilt left
  Pump();
  ASSERT_EQ(Keys().size(), 2u);
  for (const auto& input : Keys()) {
    EXPECT_EQ(input.kind, input::InjectedInput::Kind::kWheel);
    EXPECT_EQ(input.code, 1);  // horizontal
    EXPECT_EQ(input.x, -1);    // to the left
  }
  EXPECT_TRUE(PostsTo(game).empty());
}

TEST_F(MonitorTest, MediaKeysAndPlayers) {
  Start();
  ASSERT_TRUE(registry.WriteValue(sys::RegistryRoot::kLocalMachine,
                                  "SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command", "",
                                  "\"/opt/Winamp/winamp\" \"%1\""));
  const HWND amp = backend->AddForeignWindow({"Winamp v1.x", "Winamp", {0, 0, 10, 10}, nullptr, WS_VISIBLE, 77});

  // Mute, and the volume keys that repeat every 300 ms until released.
  Event(0xF000, 37);
  Event(0xF000, 0x0125);
  EXPECT_EQ(Trail(Keys()), (KeyTrail{{173, true}, {173, false}}));
  keys.Clear();
  Event(0xF000, 38);
  // The volume key is tapped at the press, at 300 ms and at 600 ms, which makes three down/up
  // pairs. The 900 ms after the release would show three more if the repeat went on.
  AdvanceTimers(600, 50);
  Event(0xF000, 0x0126);
  AdvanceTimers(900, 50);
  EXPECT_EQ(Trail(Keys()), (KeyTrail{{175, true}, {175, false}, {175, true}, {175, false}, {175, true}, {175, false}}));

  // The first player takes the session's media keys.
  keys.Clear();
  Event(0xF000, 33);
  EXPECT_EQ(Trail(Keys()), (KeyTrail{{0xB0, true}, {0xB0, false}}));

  // The fourth one takes commands; play and pause alternate, starting with play.
  Reconfigure([](SettingsBlock& b) { b.profiles[0].MediaOption = kMediaPlayerAmp; });
  // The same code 35 gives 40045, 40046 and 40045 again, so the monitor itself remembers whether
  // the next press means play or pause. The other codes each have one command.
  for (std::uint16_t code : {35, 35, 35, 36, 33, 34}) Event(0xF000, code);
  std::vector<WPARAM> commands;
  for (const Post& p : PostsTo(amp)) commands.push_back(p.wParam);
  EXPECT_EQ(commands, (std::vector<WPARAM>{40045, 40046, 40045, 40047, 40048, 40044}));
  // The registry holds a whole command line; only the quoted program path is opened, without its
  // quotes and without the "%1" argument.
  Event(0xF000, 32);
  EXPECT_EQ(programs.opened.back(), "/opt/Winamp/winamp");

  // Codes outside 32..39 are no media event.
  const auto openedBefore = programs.opened.size();
  keys.Clear();
  for (std::uint16_t code : {25, 31, 40}) Event(0xF000, code);
  EXPECT_TRUE(Keys().empty());
  EXPECT_EQ(programs.opened.size(), openedBefore);
}

TEST_F(MonitorTest, EachMediaPlayerGetsItsCommandsAndStartsFromItsOwnEntry) {
  Start();
  // Indexed by the kMediaPlayer constants, so the order here must follow their values.
  const HWND players[] = {
      nullptr,  // the first player is reached through the session's media keys
      backend->AddForeignWindow({"iTunes", "iTunes", {0, 0, 10, 10}, nullptr, WS_VISIBLE, 71}),
      backend->AddForeignWindow({"GeminiWindowClass", "RealPlayer", {0, 0, 10, 10}, nullptr, WS_VISIBLE, 72}),
      backend->AddForeignWindow({"Winamp v1.x", "Winamp", {0, 0, 10, 10}, nullptr, WS_VISIBLE, 73}),
  };
  // The LPARAMs are those of real key messages: repeat count 1 in the low word, the scan code in
  // bits 16 to 23, bit 24 for an extended key such as an arrow, and bits 30 and 31 set on a
  // release. 0xC14D0001 is therefore Right (0x4D, extended) coming up.
  const std::vector<Post> tunesNext{{WM_KEYDOWN, VK_CONTROL, 0x001D0001},
                                    {WM_KEYDOWN, VK_RIGHT, 0x014D0001},
                                    {WM_KEYUP, VK_RIGHT, LPARAM(0xC14D0001)},
                                    {WM_KEYUP, VK_CONTROL, LPARAM(0xC01D0001)}};
  const std::vector<Post> tunesPrevious{{WM_KEYDOWN, VK_CONTROL, 0x001D0001},
                                        {WM_KEYDOWN, VK_LEFT, 0x014B0001},
                                        {WM_KEYUP, VK_LEFT, LPARAM(0xC14B0001)},
                                        {WM_KEYUP, VK_CONTROL, LPARAM(0xC01D0001)}};
  const std::vector<Post> tunesSpace{{WM_KEYDOWN, VK_SPACE, 0x00390001}, {WM_KEYUP, VK_SPACE, LPARAM(0xC0390001)}};
  struct Case {
    int player;
    std::uint16_t event;  // 33 next, 34 previous, 35 play/pause, 36 stop
    std::vector<Post> posts;
    KeyTrail keys;
  };
  // The order of the rows matters for the last player: its two rows with 35 expect play and then
  // pause, a state that has to survive the reconfiguration between them. The second player gets
  // the same Space for stop as for play/pause.
  const Case cases[] = {
      {kMediaPlayerClassic, 33, {}, {{0xB0, true}, {0xB0, false}}},
      {kMediaPlayerClassic, 34, {}, {{0xB1, true}, {0xB1, false}}},
      {kMediaPlayerClassic, 35, {}, {{0xB3, true}, {0xB3, false}}},
      {kMediaPlayerClassic, 36, {}, {{0xB2, true}, {0xB2, false}}},
      {kMediaPlayerTunes, 33, tunesNext, {}},
      {kMediaPlayerTunes, 34, tunesPrevious, {}},
      {kMediaPlayerTunes, 35, tunesSpace, {}},
      {kMediaPlayerTunes, 36, tunesSpace, {}},
      {kMediaPlayerReal, 33, {{WM_COMMAND, 65739, 0}}, {}},
      {kMediaPlayerReal, 34, {{WM_COMMAND, 65740, 0}}, {}},
      {kMediaPlayerReal, 35, {{WM_COMMAND, 65736, 0}}, {}},
      {kMediaPlayerReal, 36, {{WM_COMMAND, 65737, 0}}, {}},
      {kMediaPlayerAmp, 33, {{WM_COMMAND, 40048, 0}}, {}},
      {kMediaPlayerAmp, 34, {{WM_COMMAND, 40044, 0}}, {}},
      {kMediaPlayerAmp, 35, {{WM_COMMAND, 40045, 0}}, {}},
      {kMediaPlayerAmp, 35, {{WM_COMMAND, 40046, 0}}, {}},
      {kMediaPlayerAmp, 36, {{WM_COMMAND, 40047, 0}}, {}},
  };
  for (const Case& c : cases) {
    Reconfigure([&](SettingsBlock& b) { b.profiles[0].MediaOption = c.player; });
    ClearPosts();
    keys.Clear();
    Event(0xF000, c.event);
    Event(0xF000, 0x0100 | c.event);  // a release does nothing
    const std::string what = std::to_string(c.player) + "/" + std::to_string(c.event);
    // Starts past the first player, which has no window here. Every other player's window is
    // checked in each case, so a command sent to one that is not selected shows up too.
    for (int p = kMediaPlayerTunes; p <= kMediaPlayerAmp; ++p) {
      EXPECT_EQ(PostsTo(players[p]), p == c.player ? c.posts : std::vector<Post>{}) << what << " to " << p;
    }
    EXPECT_EQ(Trail(Keys()), c.keys) << what;
  }

  // Starting (code 25): each player from its own registry entry, if that passes its check.
  struct StartCase {
    int player;
    const char* key;
    const char* value;
    const char* data;
    std::string opened;  // "" = nothing started
  };
  ::setenv("BRENNIC_TEST_PLAYERS", "/opt/players", 1);
  // The rows cover a path with an environment variable, a plain path and quoted command lines. Two
  // players also have a row whose path is refused, so that nothing is opened.
  const StartCase starts[] = {
      {kMediaPlayerClassic, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wmplayer.exe", "",
       "%BRENNIC_TEST_PLAYERS%/wmplayer", "/opt/players/wmplayer"},
      {kMediaPlayerTunes, "SOFTWARE\\Apple Computer, Inc.\\iPod\\RegisteredApps\\4", "path", "/opt/iTunes/run",
       "/opt/iTunes/run"},
      {kMediaPlayerTunes, "SOFTWARE\\Apple Computer, Inc.\\iPod\\RegisteredApps\\4", "path", "/opt/other/run", ""},
      {kMediaPlayerReal, "SOFTWARE\\Classes\\Applications\\RealPlay.exe\\shell\\open\\command", "",
       "\"/opt/Real/realplay\" \"%1\"", "/opt/Real/realplay"},
      {kMediaPlayerReal, "SOFTWARE\\Classes\\Applications\\RealPlay.exe\\shell\\open\\command", "",
       "\"/opt/other/player\"", ""},
      {kMediaPlayerAmp, "SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command", "", "/opt/Winamp/winamp",
       "/opt/Winamp/winamp"},
  };
  for (const StartCase& c : starts) {
    // Rows with the same key overwrite each other's value, so a refused path replaces the accepted
    // one before it and cannot pass on the strength of the older entry.
    ASSERT_TRUE(registry.WriteValue(sys::RegistryRoot::kLocalMachine, c.key, c.value, c.data));
    Reconfigure([&](SettingsBlock& b) { b.profiles[0].MediaOption = c.player; });
    programs.opened.clear();
    Event(0xF000, 32);
    const std::vector<std::filesystem::path> none, one{c.opened};
    EXPECT_EQ(programs.opened, c.opened.empty() ? none : one) << c.player << " " << c.data;
  }
  ::unsetenv("BRENNIC_TEST_PLAYERS");
  // The first player's window, when there is one, is raised instead.
  Reconfigure([](SettingsBlock& b) { b.profiles[0].MediaOption = kMediaPlayerClassic; });
  const HWND classic =
      backend->AddForeignWindow({"WMPlayerApp", "Windows Media Player", {0, 0, 10, 10}, nullptr, WS_VISIBLE, 70});
  // The last row above left its path in the list, which would make the check for an empty one
  // fail.
  programs.opened.clear();
  Event(0xF000, 32);
  EXPECT_TRUE(programs.opened.empty());
  EXPECT_EQ(::GetForegroundWindow(), classic);
}

TEST_F(MonitorTest, ARunProgramButtonOpensItsPathAsAPath) {
  Start();
  // The spaces and the semicolon would split this into several words or commands in a shell. The
  // expected list holds it as one unchanged path.
  const std::string path = "/opt/tools/run me; rm -rf ~";
  Reconfigure([&](SettingsBlock& b) {
    b.profiles[0].buttons[5].type = kFunctionRunProgram;
    SetFieldText(b.profiles[0].buttons[5].program, path);
  });
  programs.opened.clear();
  Event(0x6000, 0x0106);  // a release opens nothing
  Event(0x6000, 6);
  Event(0x6000, 7);  // not a program button
  EXPECT_EQ(programs.opened, (std::vector<std::filesystem::path>{path}));
}

TEST_F(MonitorTest, TheMouseCanAskForTheTool) {
  Start();
  // The value that must do nothing goes first: once 1 has raised the tool, the tool would be in
  // front whatever 2 did.
  Event(0xA000, 2);
  EXPECT_NE(::GetForegroundWindow(), tool);
  Event(0xA000, 1);
  EXPECT_EQ(::GetForegroundWindow(), tool);
}

}  // namespace
}  // namespace brennic_test
