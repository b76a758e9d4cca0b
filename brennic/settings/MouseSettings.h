#pragma once
// A profile's pointer settings: applied to the running session when the profile becomes
// current, written to the per-user registry so they persist, and read back from it at start.

#include <array>
#include <functional>
#include <string_view>

#include "brennic/settings/SettingRanges.h"
#include "brennic/settings/SettingsBlock.h"
#include "platform/pointer/PointerSettings.h"
#include "platform/sys/RegistryKey.h"
#include "platform/sys/RegistryStore.h"

namespace brennic {

// A row of the acceleration table: the registry's MouseSpeed, MouseThreshold1, MouseThreshold2.
struct AccelerationRow {
  int speed;
  int threshold1;
  int threshold2;
};

// Indexed by a profile's `Acceleration`.
inline constexpr std::array<AccelerationRow, 20> kAccelerationTable{{
    {0, 0, 0}, {1, 13, 0}, {1, 12, 0}, {1, 11, 0}, {1, 10, 0}, {1, 9, 0}, {1, 8, 0}, {1, 7, 0}, {1, 6, 0}, {1, 5, 0},
    {1, 4, 0}, {2, 4, 13}, {2, 4, 12}, {2, 4, 11}, {2, 4, 10}, {2, 4, 9}, {2, 4, 8}, {2, 4, 7}, {2, 4, 6}, {2, 4, 5},
}};
static_assert(kAccelerationTable.size() == kAccelerationRange.last + 1);

enum class MouseRegistryResult {
  kOk,
  kMouseKeyFailed,    // "Control Panel\\Mouse" could not be opened or created
  kDesktopKeyFailed,  // "Control Panel\\Desktop" could not be opened or created
};

// The action number and area text announced after the wheel lines change.
inline constexpr unsigned kWheelLinesChanged = 105;
inline constexpr std::string_view kWheelLinesArea = "WheelScrollLines";

class MouseSettings {
public:
  // Tells every top-level window of the session that a setting changed, without waiting.
  using Broadcast = std::function<void(unsigned action, std::string_view area)>;

  MouseSettings(sys::RegistryStore& store, pointer::PointerSettings& pointer, Broadcast broadcast);

  // Double-click time, button swap, acceleration and speed, wheel lines: in that order, live
  // only (nothing stored by the system calls). May set the profile's `Acceleration` to 0.
  void ApplyMouseSettings(ProfileRecord& profile);
  [[nodiscard]] MouseRegistryResult WriteMouseRegistry(const ProfileRecord& profile);
  // A value that is missing or not a decimal number leaves its field as it was.
  [[nodiscard]] MouseRegistryResult ReadMouseRegistry(ProfileRecord& profile);

private:
  sys::RegistryStore& store_;
  pointer::PointerSettings& pointer_;
  Broadcast broadcast_;
  sys::RegistryKey mouseKey_;  // held open on "Control Panel\\Mouse" while the monitor runs
};

}  // namespace brennic
