/*
 * Stateless conversions between our units and the numbers and words the desktop stores hold.
 * Values read back may come from other programs, so the reading side clamps them or returns
 * nothing.
 */
#include "platform/pointer/PointerScales.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/sys/Text.h"

namespace pointer {

namespace {
// libinput's speed runs over this many of our steps on each side of the device's own speed.
constexpr double kStepsPerUnit = 10.0;
}  // namespace

double LibinputSpeedOf(int speed) {
  // Clamping comes first, so 25 counts as 20 and gives 1; the double divisor keeps the tenths, 7
  // giving -0.3.
  return (std::clamp(speed, kMinSpeed, kMaxSpeed) - kDeviceSpeed) / kStepsPerUnit;
}

int SpeedOfLibinput(double value) {
  // NaN would survive the clamp, and converting it to int is undefined.
  if (!std::isfinite(value)) return kDeviceSpeed;
  // Values between our steps go to the nearest one: 0.34 becomes 13.4, then 13.
  const double speed = std::round(kStepsPerUnit * std::clamp(value, -1.0, 1.0) + kDeviceSpeed);
  return std::clamp(static_cast<int>(speed), kMinSpeed, kMaxSpeed);
}

std::string_view GnomeProfileOf(bool accelerated) { return accelerated ? "adaptive" : "flat"; }

std::optional<bool> AcceleratedOfGnomeProfile(std::string_view profile) {
  if (profile == "adaptive" || profile == "default") return true;
  if (profile == "flat") return false;
  return std::nullopt;
}

std::string KdeNumber(double value) {
  char text[32];
  // Without a precision, to_chars writes the shortest text that parses back to the same double. It
  // adds no terminator, hence the range up to `end`.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec != std::errc()) return "0";
  std::string out(text, end);
  return out == "-0" ? "0" : out;
}

std::optional<double> ParseKdeNumber(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects "0.5x"; from_chars accepts "inf" and "nan", so finiteness is tested too.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<bool> ParseKdeBool(std::string_view text) {
  const std::string lower = sys::Lower(text);
  if (lower == "true" || lower == "1" || lower == "on" || lower == "yes") return true;
  if (lower == "false" || lower == "0" || lower == "off" || lower == "no") return false;
  return std::nullopt;
}

}  // namespace pointer
