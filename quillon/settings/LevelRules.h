#pragma once
// The rules of the four DPI levels of a profile as plain values: which level boxes may be on,
// which level is the current one, which controls a set of boxes leaves usable, and the ladder
// text of a slider position. The sensitivity page keeps its boxes to them and quillonctl
// changes the levels by them, so a change from the command line ends where a click would.

#include <array>
#include <optional>
#include <string_view>

#include "quillon/device/ParameterImage.h"

namespace settings {

// The level boxes and the current level, as plain values (level index 0..3).
struct LevelState {
  std::array<bool, 4> checked{};
  std::optional<int> selected;
  bool operator==(const LevelState&) const = default;
};

// A click on the box of `level`, which has already inverted its own check: box 1 cannot be
// switched off, unchecking a box unchecks the boxes above it, and the current level moves
// down to the highest checked one when its box goes.
LevelState AfterLevelBoxClick(LevelState state, int level);

// The state the rules keep, made from any state (after a fill): box 1 checked, no gaps
// above it, and a current level among the checked ones (level 1 when there was none).
LevelState NormalizeLevels(LevelState state);

// What a fill makes of the boxes shown before: the block's count and current level where the
// block holds valid ones, the boxes as they were otherwise, then normalised.
LevelState LevelsAfterFill(LevelState before, const device::DpiBlockView& block);

// Which level controls are usable for a set of checked boxes: boxes 1 and 2 always, box k
// once box k - 1 is checked; a level's slider and group box once its own box is checked
// (level 1's always).
struct LevelEnables {
  std::array<bool, 4> box{};
  std::array<bool, 4> slider{};
  std::array<bool, 4> group{};
  bool operator==(const LevelEnables&) const = default;
};
LevelEnables EnablesFor(const std::array<bool, 4>& checked);

// The ladder text of a slider position ("250" .. "3000"); positions outside 0..7 are clamped.
std::string_view DpiText(int position);

}  // namespace settings
