/*
 * Keeps the checked level boxes an unbroken run from level 1 and the current level inside that
 * run. The state functions work on a copy and return it, so a caller has to store the result.
 */
#include "quillon/settings/LevelRules.h"

#include <algorithm>

namespace settings {

LevelState AfterLevelBoxClick(LevelState state, int level) {
  const bool nowChecked = state.checked[static_cast<size_t>(level)];
  if (level == 0) {
    state.checked[0] = true;  // level 1 cannot be switched off
    return state;
  }
  if (nowChecked) return state;
  for (int above = level + 1; above < 4; ++above) state.checked[static_cast<size_t>(above)] = false;
  if (level == 1) {
    state.selected = 0;
  } else if (state.selected && *state.selected >= level) {
    // Unchecking index 2 while 3 is current leaves 0 and 1 checked, so the current level becomes
    // 1. A state without a current level stays without one here.
    state.selected = level - 1;
  }
  return state;
}

LevelState NormalizeLevels(LevelState state) {
  state.checked[0] = true;
  int count = 0;
  while (count < 4 && state.checked[static_cast<size_t>(count)]) ++count;
  for (int i = count; i < 4; ++i) state.checked[static_cast<size_t>(i)] = false;
  // count is at least 1 because box 0 was forced on above, so the upper bound is never negative.
  state.selected = std::min(state.selected.value_or(0), count - 1);
  return state;
}

LevelState LevelsAfterFill(LevelState before, const device::DpiBlockView& block) {
  if (block.enabledCount) {
    for (int i = 0; i < 4; ++i) before.checked[static_cast<size_t>(i)] = i < *block.enabledCount;
  }
  if (block.selected) before.selected = *block.selected;
  return NormalizeLevels(before);
}

LevelEnables EnablesFor(const std::array<bool, 4>& checked) {
  LevelEnables e;
  for (size_t i = 0; i < 4; ++i) {
    e.box[i] = i < 2 || checked[i - 1];
    e.slider[i] = i == 0 || checked[i];
    e.group[i] = i == 0 || checked[i];
  }
  return e;
}

std::string_view DpiText(int position) {
  static constexpr std::string_view kTexts[8] = {"250", "500", "1000", "1250", "1500", "2000", "2500", "3000"};
  return kTexts[std::clamp(position, 0, 7)];
}

}  // namespace settings
