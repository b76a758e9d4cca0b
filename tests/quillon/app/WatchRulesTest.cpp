#include "quillon/app/WatchRules.h"

#include <gtest/gtest.h>

#include <vector>

#include "quillon/res/Dialogs.h"

namespace {

using app::BatteryInputs;
using app::ChooseBatteryPicture;
using namespace res::mainwnd;

constexpr int kNoChange = -1;

int Picture(const BatteryInputs& in, int& step) {
  auto change = ChooseBatteryPicture(in, step);
  return change ? change->show : kNoChange;
}

TEST(BatteryPicture, FollowsTheMouseFirstThenTheReceiver) {
  struct Case {
    bool tx, rx;
    int txBattery, rxBattery;
    bool redShown;
    int expected;
  };
  const Case cases[] = {
      {true, true, 5, 1, false, kBatteryGreen4},      // mouse full: four green bars, receiver ignored
      {true, false, 3, -1, false, kBatteryUnknown},   // any other mouse answer: question mark
      {true, false, -1, -1, false, kBatteryUnknown},  // failed query too
      {false, true, 0, 0, false, kBatteryUnknown},    // receiver rule
      {false, true, 0, 1, false, kBatteryRed},        // level 1 blinks: shown ...
      {false, true, 0, 1, true, 0},                   // ... then hidden
      {false, true, 0, 2, true, kBatteryRed},         // level 2: red, steady
      {false, true, 0, 3, false, kBatteryYellow},     // yellow
      {false, true, 0, 4, false, kBatteryGreen3},     // three green bars
      {false, true, 0, 5, false, kBatteryGreen4},     // four
      {false, true, 0, -1, false, kNoChange},         // a failed receiver query keeps the picture
      {false, true, 0, 9, false, kNoChange},
      {false, false, 5, 5, false, kNoChange},  // no device: the rescan shows the empty battery
  };
  for (const Case& c : cases) {
    int step = 0;
    EXPECT_EQ(Picture({c.tx, c.rx, c.txBattery, c.rxBattery, c.redShown}, step), c.expected)
        << c.tx << c.rx << " " << c.txBattery << "/" << c.rxBattery;
  }
}

TEST(BatteryPicture, ChargingMouseAnimatesOneToFourBars) {
  int step = 0;
  std::vector<int> shown;
  for (int tick = 0; tick < 6; ++tick) shown.push_back(Picture({true, false, 0, 0, false}, step));
  EXPECT_EQ(shown, (std::vector<int>{kBatteryGreen1, kBatteryGreen2, kBatteryGreen3, kBatteryGreen4, kBatteryGreen1,
                                     kBatteryGreen2}));
}

TEST(ProfilePoll, SwitchesOnlyOnTheSecondPollInARow) {
  struct Case {
    std::vector<int> answers;  // polls in order, last accepted profile 1
    std::vector<bool> switches;
  };
  const Case cases[] = {
      {{2, 2}, {false, true}},
      {{1, 2, 1, 2, 1}, {false, false, false, false, false}},  // a single odd answer changes nothing
      {{3, 7, 2, 2}, {false, false, false, true}},             // answers above 2 are ignored
      {{-1, -1}, {false, true}},                               // a failed query counts as a change
      {{2, 3, 2}, {false, false, false}},                      // the run must be unbroken
  };
  for (const Case& c : cases) {
    int count = 0;
    std::vector<bool> got;
    for (int answer : c.answers) got.push_back(app::ProfilePollSwitches(answer, 1, count));
    EXPECT_EQ(got, c.switches) << ::testing::PrintToString(c.answers);
  }
}

TEST(RescanQuiet, WaitsTwelveHundredMillisecondsOrGivesUpOnANotification) {
  sys::ManualClock clock;
  std::atomic<int> counter{0};
  std::atomic<bool> stop{false};
  EXPECT_TRUE(app::WaitForQuiet(counter, clock, stop));
  EXPECT_EQ(clock.TotalSleptMs(), 1200);

  struct Case {
    int notifyAtMs;  // -1: never
    int stopAtMs;
    std::int64_t gaveUpAtMs;
  };
  const Case cases[] = {{700, -1, 700}, {150, -1, 150}, {1190, -1, 1190}, {-1, 0, 10}, {-1, 450, 450}};
  for (const Case& c : cases) {
    sys::ManualClock later;
    counter = 0;
    stop = false;
    later.SetSleepHook([&](sys::Duration total) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(total).count();
      if (c.notifyAtMs >= 0 && ms >= c.notifyAtMs && counter == 0) counter.fetch_add(1);
      if (c.stopAtMs >= 0 && ms >= c.stopAtMs) stop = true;
    });
    EXPECT_FALSE(app::WaitForQuiet(counter, later, stop)) << c.notifyAtMs << " " << c.stopAtMs;
    EXPECT_EQ(later.TotalSleptMs(), c.gaveUpAtMs) << c.notifyAtMs << " " << c.stopAtMs;
  }
}

}  // namespace
