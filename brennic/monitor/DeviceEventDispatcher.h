#pragma once
// The one place where a device event becomes a host action: which classes the monitor acts on,
// which values of each mean something, and what they ask for. What each action does is the
// business of its owner (DeviceEventActions); the dispatcher holds no state and touches no
// window, so a test drives it with events alone.

#include <cstdint>
#include <optional>

#include "platform/ui/Defs.h"
#include "wire/FiveProfileEvents.h"

namespace brennic {

using wire::five::DeviceEvent;
using wire::five::EventClass;

// Values the mouse changed by itself, each in the range of its settings field; the others
// are left as they are.
struct SettingChange {
  std::optional<int> cpiStep{};       // 0..5
  std::optional<int> sensitivityX{};  // 1..20
  std::optional<int> sensitivityY{};  // 1..20
  std::optional<int> pollingRate{};   // 0..3
  bool operator==(const SettingChange&) const = default;
};

class DeviceEventActions {
public:
  virtual ~DeviceEventActions() = default;
  // One unit of horizontal scrolling: +1 to the left, -1 to the right.
  virtual void ScrollHorizontal(int direction) = 0;
  // The mouse switched itself to `profile` (0..4).
  virtual void SwitchProfileByMouse(int profile) = 0;
  // Button 1..15 of the current profile went down (`press`) or up.
  virtual void ButtonAction(int button, bool press) = 0;
  virtual void ShowMacroOnDisplay(int button) = 0;
  virtual void RunProgram(int button) = 0;
  virtual void Presence(bool connected) = 0;
  virtual void OpenTool() = 0;
  virtual void SettingChanged(const SettingChange& change) = 0;
  // A media function 25..32 (see the media codes of MediaAction's owner), pressed or released.
  virtual void MediaAction(int code, bool release) = 0;
};

class DeviceEventDispatcher {
public:
  explicit DeviceEventDispatcher(DeviceEventActions& actions) : actions_(actions) {}

  // Events of a class or value not listed in the dispatcher do nothing.
  void Dispatch(const DeviceEvent& event);

private:
  DeviceEventActions& actions_;
};

// The bridge's two window messages as events (hidlink/hidlink.h): the event message carries
// the class in wParam and the value in the low 16 bits of lParam; the presence message 1 for
// connected and 0 for removed, any other wParam a presence event that means nothing.
DeviceEvent EventOfEventMessage(WPARAM eventClass, LPARAM value);
DeviceEvent EventOfPresenceMessage(WPARAM connected);

}  // namespace brennic
