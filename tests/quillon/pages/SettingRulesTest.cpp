// The rules of the sensitivity and system pages as plain values: the DPI level boxes and the
// conversions between the desktop's pointer settings and the system page's sliders.

#include <gtest/gtest.h>

#include <string>

#include "quillon/pages/SensitivitySetting.h"
#include "quillon/pages/SystemSetting.h"

namespace pages {
namespace {

// "1100/2": boxes 1 and 2 checked, level 2 current; "-" for no current level.
LevelState Levels(std::string_view text) {
  LevelState state;
  for (size_t i = 0; i < 4; ++i) state.checked[i] = text[i] == '1';
  if (text[5] != '-') state.selected = text[5] - '1';
  return state;
}

std::string Text(const LevelState& state) {
  std::string text;
  for (bool c : state.checked) text += c ? '1' : '0';
  text += '/';
  text += state.selected ? static_cast<char>('1' + *state.selected) : '-';
  return text;
}

// A click on box `box` (1..4): the box inverts itself, then the page's rule runs.
std::string Click(std::string_view start, int box) {
  LevelState state = Levels(start);
  state.checked[static_cast<size_t>(box - 1)] = !state.checked[static_cast<size_t>(box - 1)];
  return Text(AfterLevelBoxClick(state, box - 1));
}

TEST(LevelRules, EveryClickFromEveryStateTheRulesKeep) {
  struct Case {
    const char* start;
    int box;
    const char* after;
  };
  const Case cases[] = {
      {"1000/1", 2, "1100/1"}, {"1100/1", 2, "1000/1"}, {"1100/1", 3, "1110/1"}, {"1100/2", 2, "1000/1"},
      {"1100/2", 3, "1110/2"}, {"1110/1", 2, "1000/1"}, {"1110/1", 3, "1100/1"}, {"1110/1", 4, "1111/1"},
      {"1110/2", 2, "1000/1"}, {"1110/2", 3, "1100/2"}, {"1110/2", 4, "1111/2"}, {"1110/3", 2, "1000/1"},
      {"1110/3", 3, "1100/2"}, {"1110/3", 4, "1111/3"}, {"1111/1", 2, "1000/1"}, {"1111/1", 3, "1100/1"},
      {"1111/1", 4, "1110/1"}, {"1111/2", 2, "1000/1"}, {"1111/2", 3, "1100/2"}, {"1111/2", 4, "1110/2"},
      {"1111/3", 2, "1000/1"}, {"1111/3", 3, "1100/2"}, {"1111/3", 4, "1110/3"}, {"1111/4", 2, "1000/1"},
      {"1111/4", 3, "1100/2"}, {"1111/4", 4, "1110/3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Click(c.start, c.box), c.after) << c.start << " box " << c.box;

  // Box 1 cannot be switched off: a click on it changes nothing, whatever else is checked.
  for (const char* start : {"1000/1", "1100/2", "1110/3", "1111/4"}) EXPECT_EQ(Click(start, 1), start);
}

TEST(LevelRules, EnabledControlsFollowTheCheckedBoxes) {
  struct Case {
    const char* checked;
    const char* boxes;
    const char* slidersAndGroups;
  };
  const Case cases[] = {
      {"1000", "1100", "1000"},
      {"1100", "1110", "1100"},
      {"1110", "1111", "1110"},
      {"1111", "1111", "1111"},
  };
  for (const Case& c : cases) {
    const LevelEnables e = EnablesFor(Levels(std::string(c.checked) + "/-").checked);
    std::string boxes, sliders, groups;
    for (size_t i = 0; i < 4; ++i) {
      boxes += e.box[i] ? '1' : '0';
      sliders += e.slider[i] ? '1' : '0';
      groups += e.group[i] ? '1' : '0';
    }
    EXPECT_EQ(boxes, c.boxes) << c.checked;
    EXPECT_EQ(sliders, c.slidersAndGroups) << c.checked;
    EXPECT_EQ(groups, c.slidersAndGroups) << c.checked;
  }
}

TEST(LevelRules, AFillEndsInAStateTheRulesKeep) {
  const std::pair<const char*, const char*> cases[] = {
      {"0000/-", "1000/1"},  // before any fill: level 1 on and current
      {"1111/-", "1111/1"},  // no valid current level in the block
      {"1100/4", "1100/2"},  // the current level's box is off
      {"1011/3", "1000/1"},  // a gap: the boxes above it go
      {"1110/2", "1110/2"},
  };
  for (const auto& [start, after] : cases) EXPECT_EQ(Text(NormalizeLevels(Levels(start))), after) << start;
}

TEST(SystemConversions, SettingsToSlidersAndBack) {
  struct Speed {
    int speed, position, written;
  };
  for (const Speed& c : {Speed{10, 6, 10}, Speed{3, 2, 2}, Speed{1, 1, 1}, Speed{20, 11, 20}, Speed{11, 6, 10}}) {
    EXPECT_EQ(SpeedPosition(c.speed), c.position) << c.speed;
    EXPECT_EQ(SpeedOfPosition(c.position), c.written) << c.speed;
  }
  struct DoubleClick {
    int ms, position, written;
  };
  for (const DoubleClick& c :
       {DoubleClick{500, 7, 480}, DoubleClick{100, 11, 200}, DoubleClick{1000, 1, 900}, DoubleClick{200, 11, 200},
        DoubleClick{269, 11, 200}, DoubleClick{270, 10, 270}, DoubleClick{5000, 1, 900}}) {
    EXPECT_EQ(DoubleClickPosition(c.ms), c.position) << c.ms;
    EXPECT_EQ(DoubleClickOfPosition(c.position), c.written) << c.ms;
  }
  const std::pair<int, int> wheel[] = {{0, 1}, {1, 1}, {3, 3}, {10, 10}, {11, 10}, {100, 10}};
  for (const auto& [value, position] : wheel) EXPECT_EQ(WheelPosition(value), position) << value;
}

TEST(SystemConversions, OnlyTheTwoKnownTriplesSayWhetherPrecisionIsOn) {
  EXPECT_EQ(PrecisionOf({6, 10, 1}), true);
  EXPECT_EQ(PrecisionOf({0, 0, 0}), false);
  for (const pointer::MouseAcceleration& other :
       {pointer::MouseAcceleration{6, 10, 2}, pointer::MouseAcceleration{0, 0, 1}, pointer::MouseAcceleration{4, 12, 1}}) {
    EXPECT_EQ(PrecisionOf(other), std::nullopt);
  }
  EXPECT_EQ(AccelerationFor(true), (pointer::MouseAcceleration{6, 10, 1}));
  EXPECT_EQ(AccelerationFor(false), (pointer::MouseAcceleration{0, 0, 0}));
}

}  // namespace
}  // namespace pages
