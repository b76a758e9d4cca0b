#pragma once
// Where a desktop keeps the user's pointer settings, when it keeps them itself (GNOME's
// GSettings, KDE's configuration files). A session of such a desktop applies what its own
// store says and overrides any change made beside it (the X server's core pointer), so the
// pointer settings are written there; the values a store cannot hold stay in our own settings.
//
// Values travel in our own units (PointerSettings): speed 1..20, acceleration on or off (the
// "enhanced precision" of the system page: level 0 is off, 1 and 2 are on), double-click time
// in milliseconds, wheel lines (kWheelPage for a page per notch), swapped buttons. Each store
// maps them onto its own ranges with the rules written beside it (PointerScales.h).

#include <optional>
#include <string_view>

#include "platform/pointer/PointerDevice.h"

namespace pointer {

struct PointerValues {
  std::optional<int> speed{};
  std::optional<bool> accelerated{};
  std::optional<int> doubleClickMs{};
  std::optional<int> wheelLines{};
  std::optional<bool> swapped{};
  friend bool operator==(const PointerValues&, const PointerValues&) = default;
};

class DesktopPointerStore {
public:
  virtual ~DesktopPointerStore() = default;
  // The desktop's name as the user knows it ("GNOME", "KDE"), for messages and tooltips.
  virtual std::string_view Name() const = 0;
  // Whether the store can hold this value of the setting (GNOME keeps no wheel lines, KDE no
  // page-wise scrolling, neither the wheel characters).
  virtual bool CanHold(PointerSetting setting, int value) const = 0;
  // True when the session applies a change of the store at once (GNOME's settings daemon):
  // then nothing else may apply it beside the store, or it would be applied twice (buttons
  // swapped back, acceleration on acceleration). False when the desktop reads its store only
  // when the session starts, so the live change still goes to the display.
  virtual bool AppliedBySession() const = 0;
  // What the desktop holds now; a setting it does not keep, or cannot be read, is empty.
  virtual PointerValues Read() = 0;
  // Writes the values that are set (each one the store can hold) and tells the desktop; false
  // when the store could not be written, with one diagnostic line saying why.
  [[nodiscard]] virtual bool Write(const PointerValues& values) = 0;
};

}  // namespace pointer
