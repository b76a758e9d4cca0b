#pragma once
// Where pointer settings take effect in the running session. The X11 backend maps motion to
// the server's pointer acceleration and threshold and the button swap to the pointer button
// map; settings without a live equivalent there (double-click time, wheel lines and
// characters) only reach the programs that ask for them, and the double-click time our own
// windows.

#include <compare>

namespace pointer {

// The three integers of the system's mouse parameters: two thresholds and a level 0..2.
struct MouseAcceleration {
  int threshold1 = 0;
  int threshold2 = 0;
  int level = 0;
  friend bool operator==(const MouseAcceleration&, const MouseAcceleration&) = default;
};

enum class PointerSetting {
  kSpeed,
  kAcceleration,
  kDoubleClickTime,
  kWheelScrollLines,
  kWheelScrollChars,
  kButtonsSwapped,
};

class PointerDevice {
public:
  virtual ~PointerDevice() = default;
  // Pointer speed 1..20 and acceleration, applied together since X11 has one control for both.
  virtual void ApplyMotion(int speed, const MouseAcceleration& acceleration) = 0;
  virtual void ApplyButtonsSwapped(bool swapped) = 0;
  // The session has no double-click time of its own on X11: our own windows (a tray icon's
  // double click) take it from here.
  virtual void ApplyDoubleClickTime(int ms) {}
  // Tells the other programs of the session that a setting changed.
  virtual void SettingChanged(PointerSetting setting) = 0;
};

}  // namespace pointer
