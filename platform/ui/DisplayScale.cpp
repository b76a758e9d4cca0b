/*
 * Turns the scale hints into one whole factor; a hint that is malformed, not finite or not
 * positive falls through to the next.
 */
#include "platform/ui/DisplayScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/gdi/ProgramScale.h"

namespace ui {

namespace {

// 1.5 becomes floor(2.0) = 2, and 0.3 is raised to 1. Clamping before the cast keeps huge values
// in range.
std::optional<int> Whole(double scale) {
  if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
  const double rounded = std::floor(scale + 0.5);
  return static_cast<int>(std::clamp(rounded, 1.0, static_cast<double>(gdi::kMaxScale)));
}

// The whole text must parse: "2x" stops short of the end and gives nothing.
std::optional<double> Number(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || at != end) return std::nullopt;
  return value;
}

}  // namespace

int ChooseScale(const ScaleHints& hints) {
  if (hints.requested) {
    if (auto s = Whole(*hints.requested)) return *s;
  }
  if (hints.gdkScale) {
    if (auto value = Number(*hints.gdkScale)) {
      if (auto s = Whole(*value)) return *s;
    }
  }
  if (hints.xftDpi) {
    if (auto s = Whole(*hints.xftDpi / 96.0)) return *s;
  }
  return 1;
}

int RequestedScale(int requested) {
  ScaleHints hints;
  hints.requested = requested;
  return ChooseScale(hints);
}

}  // namespace ui
