#pragma once
// The session's pointer parameters: speed, acceleration, double-click time, wheel lines and
// characters, swapped buttons. Each object holds the session values, starting from the
// stored ones. A set takes effect at once (live through the PointerDevice where there is an
// equivalent); kUpdateStored also writes the value to the registry store, where the next
// session and the other program find it; kSendChange tells the other programs.
// Stored values (decimal text, HKEY_CURRENT_USER):
//   "Control Panel\\Mouse":   MouseSensitivity (speed), MouseThreshold1, MouseThreshold2,
//                             MouseSpeed (acceleration level), DoubleClickSpeed, SwapMouseButtons
//   "Control Panel\\Desktop": WheelScrollLines (-1 = a page per notch), WheelScrollChars
//
// In a desktop that keeps pointer settings itself (GNOME, KDE: DesktopPointerStore.h), each set
// also goes to the desktop's store, as far as it can hold the value and unless the store holds
// it already (read in our units: a GNOME speed of 0.35 is our 14, and setting 14 leaves it be);
// the rest (wheel lines on GNOME, page-wise scrolling on KDE, the wheel characters) is kept in
// our own store only, and KeptOnlyHere() says so. What a desktop's session applies by itself is not applied to the
// display as well (it would be applied twice). Reload() takes in what the user changed in the
// desktop's own settings panel since.
// Used from one thread.

#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/pointer/DesktopPointerStore.h"
#include "platform/pointer/PointerDevice.h"
#include "platform/sys/RegistryStore.h"

namespace pointer {

inline constexpr unsigned kUpdateStored = 0x01;
inline constexpr unsigned kSendChange = 0x02;

inline constexpr std::string_view kMouseKey = "Control Panel\\Mouse";
inline constexpr std::string_view kDesktopKey = "Control Panel\\Desktop";
inline constexpr std::string_view kSensitivityValue = "MouseSensitivity";
inline constexpr std::string_view kAccelerationLevelValue = "MouseSpeed";
inline constexpr std::string_view kThreshold1Value = "MouseThreshold1";
inline constexpr std::string_view kThreshold2Value = "MouseThreshold2";
inline constexpr std::string_view kDoubleClickValue = "DoubleClickSpeed";
inline constexpr std::string_view kSwapButtonsValue = "SwapMouseButtons";
inline constexpr std::string_view kWheelLinesValue = "WheelScrollLines";
inline constexpr std::string_view kWheelCharsValue = "WheelScrollChars";

inline constexpr int kWheelPage = -1;

class PointerSettings {
public:
  // Defaults for values the store does not hold.
  static constexpr int kDefaultSpeed = 10;
  static constexpr MouseAcceleration kDefaultAcceleration{6, 10, 1};
  static constexpr int kDefaultDoubleClickMs = 500;
  static constexpr int kMaxDoubleClickMs = 5000;
  static constexpr int kDefaultWheelLines = 3;
  static constexpr int kDefaultWheelChars = 3;

  // `desktop`, when given, outlives the settings. Nothing is read from it here (Reload()).
  PointerSettings(sys::RegistryStore& store, PointerDevice& device, DesktopPointerStore* desktop = nullptr);

  // The desktop's store the settings also go to; null when there is none.
  const DesktopPointerStore* Desktop() const { return desktop_; }
  // True when a desktop store is there and cannot hold this value of the setting.
  bool KeptOnlyHere(PointerSetting setting, int value) const;
  // Takes from the desktop's store each value that differs from ours in our units. What we
  // wrote reads back as the same value, so ours stays whole (the acceleration's thresholds);
  // a value of ours that the store cannot hold is kept. Stores nothing.
  void Reload();

  int Speed() const { return speed_; }
  // 1..20; anything else is refused and changes nothing.
  [[nodiscard]] bool SetSpeed(int speed, unsigned flags);

  MouseAcceleration Acceleration() const { return acceleration_; }
  // Thresholds 0 or more, level 0..2.
  [[nodiscard]] bool SetAcceleration(const MouseAcceleration& acceleration, unsigned flags);

  int DoubleClickTime() const { return doubleClickMs_; }
  // 0 means the default 500 ms; longer than 5000 ms is cut to 5000; negative is refused.
  [[nodiscard]] bool SetDoubleClickTime(int ms, unsigned flags);

  int WheelScrollLines() const { return wheelLines_; }
  // kWheelPage or 0 and more.
  [[nodiscard]] bool SetWheelScrollLines(int lines, unsigned flags);

  int WheelScrollChars() const { return wheelChars_; }
  [[nodiscard]] bool SetWheelScrollChars(int chars, unsigned flags);

  bool ButtonsSwapped() const { return swapped_; }
  [[nodiscard]] bool SetButtonsSwapped(bool swapped, unsigned flags);

private:
  // True when the desktop's session applies this value itself, so the display must not.
  bool SessionApplies(PointerSetting setting, int value) const;
  // Writes `values` to the desktop's store when it can hold the setting's value and does not
  // hold it already; false when the store refused.
  bool ToDesktop(PointerSetting setting, int value, const PointerValues& values);
  // Stores and announces as the flags ask; false when storing failed.
  bool Finish(PointerSetting setting, unsigned flags, std::string_view key,
              std::initializer_list<std::pair<std::string_view, int>> values);

  sys::RegistryStore& store_;
  PointerDevice& device_;
  DesktopPointerStore* desktop_;
  int speed_ = kDefaultSpeed;
  MouseAcceleration acceleration_ = kDefaultAcceleration;
  int doubleClickMs_ = kDefaultDoubleClickMs;
  int wheelLines_ = kDefaultWheelLines;
  int wheelChars_ = kDefaultWheelChars;
  bool swapped_ = false;
};

}  // namespace pointer
