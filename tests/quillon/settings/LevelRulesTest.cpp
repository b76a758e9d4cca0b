// The rules of the DPI level boxes as plain values, as the sensitivity page and quillonctl
// keep them.

#include <gtest/gtest.h>

#include <string>

#include "quillon/settings/LevelRules.h"

namespace settings {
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

}  // namespace
}  // namespace settings
