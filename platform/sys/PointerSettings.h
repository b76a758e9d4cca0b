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
// Used from one thread.

#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/sys/PointerDevice.h"
#include "platform/sys/RegistryStore.h"

namespace sys {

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

  PointerSettings(RegistryStore& store, PointerDevice& device);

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
  // Stores and announces as the flags ask; false when storing failed.
  bool Finish(PointerSetting setting, unsigned flags, std::string_view key,
              std::initializer_list<std::pair<std::string_view, int>> values);

  RegistryStore& store_;
  PointerDevice& device_;
  int speed_ = kDefaultSpeed;
  MouseAcceleration acceleration_ = kDefaultAcceleration;
  int doubleClickMs_ = kDefaultDoubleClickMs;
  int wheelLines_ = kDefaultWheelLines;
  int wheelChars_ = kDefaultWheelChars;
  bool swapped_ = false;
};

}  // namespace sys
