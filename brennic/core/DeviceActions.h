#pragma once
// The one place where a device event becomes a host action: which classes the monitor acts on,
// which values of each mean something, and what they ask for, as a value. What each action does
// is the business of the monitor's core (Monitor::OnDeviceEvent); deciding holds no state and
// touches no window, so a test drives it with events alone.

#include <cstdint>
#include <optional>
#include <variant>

#include "platform/ui/Defs.h"
#include "wire/FiveProfileEvents.h"

namespace brennic {

using wire::five::DeviceEvent;
using wire::five::EventClass;

// An event that asks for nothing: a class or a value the monitor does not act on.
struct NoAction {
  bool operator==(const NoAction&) const = default;
};
// One unit of horizontal scrolling: +1 to the left, -1 to the right.
struct ScrollAction {
  int direction;
  bool operator==(const ScrollAction&) const = default;
};
// The mouse switched itself to `profile` (0..4).
struct ProfileAction {
  int profile;
  bool operator==(const ProfileAction&) const = default;
};
// Button 1..15 of the current profile went down (`press`) or up; `showMacro`: a press that also
// shows the button's macro on the display.
struct ButtonAction {
  int button;
  bool press;
  bool showMacro;
  bool operator==(const ButtonAction&) const = default;
};
// The program of button 1..15 of the current profile.
struct ProgramAction {
  int button;
  bool operator==(const ProgramAction&) const = default;
};
struct PresenceAction {
  bool connected;
  bool operator==(const PresenceAction&) const = default;
};
// The mouse asks for the configuration tool.
struct ToolAction {
  bool operator==(const ToolAction&) const = default;
};
// Values the mouse changed by itself, each in the range of its settings field; the others
// are left as they are.
struct SettingChange {
  std::optional<int> cpiStep{};       // kCpiStepRange
  std::optional<int> sensitivityX{};  // kSensitivityRange
  std::optional<int> sensitivityY{};  // kSensitivityRange
  std::optional<int> pollingRate{};   // kPollingRateRange
  bool operator==(const SettingChange&) const = default;
};
// A media function 25..32 (MediaCode), pressed or released.
struct MediaAction {
  int code;
  bool release;
  bool operator==(const MediaAction&) const = default;
};

using DeviceAction = std::variant<NoAction, ScrollAction, ProfileAction, ButtonAction, ProgramAction, PresenceAction,
                                  ToolAction, SettingChange, MediaAction>;

// What `event` asks for; events of a class or value not listed here ask for nothing.
DeviceAction ActionOf(const DeviceEvent& event);

// The bridge's two window messages as events (hidlink/hidlink.h): the event message carries
// the class in wParam and the value in the low 16 bits of lParam; the presence message 1 for
// connected and 0 for removed, any other wParam a presence event that means nothing.
DeviceEvent EventOfEventMessage(WPARAM eventClass, LPARAM value);
DeviceEvent EventOfPresenceMessage(WPARAM connected);

}  // namespace brennic
