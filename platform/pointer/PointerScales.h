#pragma once
// Our pointer scales mapped onto the desktops' stores. Each rule is chosen so that reading back
// what we wrote gives the same value in our units, hence the same position on the system page.
//
// Speed. Both desktops keep libinput's pointer speed, a number in −1..1 where 0 is the
// device's own speed. Ours is 1..20 with 10 as the device's own speed (the page's position 6):
//   written: (speed − 10) / 10, so 1 → −0.9, 10 → 0, 20 → 1;
//   read:    round(10 · value + 10), clamped to 1..20 (−1, slower than any of ours, reads 1).
// Written values are multiples of 0.1, and rounding gives back the speed we wrote.
//
// Acceleration. The desktops choose an acceleration profile: "adaptive" (faster movements go
// further, like the enhanced precision of the system page) or "flat" (none). Precision on
// (acceleration level 1 or 2) is adaptive, off (level 0) is flat. GNOME's "default" reads as on:
// libinput's default profile for a mouse is adaptive. KDE keeps a flat flag; a missing flag is
// its default, adaptive.
//
// Double-click time: milliseconds on both, written as they are; a stored time under 1 ms
// reads as nothing (our 0 means "the default").
//
// Wheel lines: KDE keeps lines per notch, 1 or more; page-wise scrolling (kWheelPage) and 0
// have no form there. GNOME keeps none.

#include <optional>
#include <string>
#include <string_view>

namespace pointer {

inline constexpr int kMinSpeed = 1;
inline constexpr int kMaxSpeed = 20;
// Our speed that stands for the device's own speed (libinput's 0).
inline constexpr int kDeviceSpeed = 10;

double LibinputSpeedOf(int speed);
int SpeedOfLibinput(double value);

std::string_view GnomeProfileOf(bool accelerated);
// Nothing for a profile we do not know.
std::optional<bool> AcceleratedOfGnomeProfile(std::string_view profile);

// A number as KDE's configuration files write it: '.' as the decimal point whatever the locale,
// no trailing zeros ("-0.9", "0", "1").
std::string KdeNumber(double value);
// Nothing unless the whole text is a number.
std::optional<double> ParseKdeNumber(std::string_view text);
// "true" or "false", and back (KDE also reads "1", "on" and "yes" as true).
std::optional<bool> ParseKdeBool(std::string_view text);

}  // namespace pointer
