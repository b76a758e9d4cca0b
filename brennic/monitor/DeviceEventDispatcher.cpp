/*
 * Turns the mouse's events into calls on the monitor's actions. Both window messages are first
 * converted to a DeviceEvent, so presence takes the same path as the rest, and Dispatch then picks
 * the action by event class. Values outside a class's range are dropped without a trace, as are
 * classes the switch does not list, so the actions see only checked numbers.
 */
#include "brennic/monitor/DeviceEventDispatcher.h"

#include "brennic/settings/SettingsBlock.h"

namespace brennic {

namespace {

using namespace wire::five;

constexpr int kCpiSteps = 6;  // values 7..10 are steps the mouse has no level for
constexpr int kSensitivityMax = 20;
constexpr int kReportRates = 4;

// The dispatcher takes media codes 32..39; the media functions are numbered 25..32.
constexpr int kFirstMediaEventCode = 32;
constexpr int kLastMediaEventCode = 39;
// Code 32 becomes function 25 and code 39 becomes 32.
constexpr int kMediaCodeOffset = 7;

bool InRange(int value, int first, int last) { return value >= first && value <= last; }

}  // namespace

void DeviceEventDispatcher::Dispatch(const DeviceEvent& event) {
  const int value = event.value;
  const int low = event.Low();
  const int high = event.High();
  // Only a zero high part is a press; any other value counts as a release.
  const bool press = high == 0;
  const bool isButton = InRange(low, 1, kButtonCount);
  switch (event.eventClass) {
    case EventClass::kTilt:
      if (value == kTiltRight) actions_.ScrollHorizontal(-1);
      if (value == kTiltLeft) actions_.ScrollHorizontal(1);
      break;
    case EventClass::kProfile:
      if (InRange(value, 1, kProfileCount)) actions_.SwitchProfileByMouse(value - 1);
      break;
    case EventClass::kButtonWithDisplay:
      if (!isButton) break;
      actions_.ButtonAction(low, press);
      if (press) actions_.ShowMacroOnDisplay(low);
      break;
    case EventClass::kButton:
      if (isButton) actions_.ButtonAction(low, press);
      break;
    case EventClass::kProgram:
      if (isButton && press) actions_.RunProgram(low);
      break;
    case EventClass::kPresence:
      if (value == kPresenceConnected || value == kPresenceRemoved) actions_.Presence(value == kPresenceConnected);
      break;
    case EventClass::kTool:
      if (value == 1) actions_.OpenTool();
      break;
    case EventClass::kCpiStep:
      // The mouse counts steps from 1 and the setting from 0, so 1..6 arrive as 0..5.
      if (InRange(value, 1, kCpiSteps)) actions_.SettingChanged({.cpiStep = value - 1});
      break;
    case EventClass::kSensitivity: {
      // Each axis is checked by itself: low 10 with high 0 changes X alone and leaves Y unset.
      // When neither is in range the change still equals a default one, and no call is made.
      SettingChange change;
      if (InRange(low, 1, kSensitivityMax)) change.sensitivityX = low;
      if (InRange(high, 1, kSensitivityMax)) change.sensitivityY = high;
      if (change != SettingChange{}) actions_.SettingChanged(change);
      break;
    }
    case EventClass::kReportRate:
      if (InRange(value, 1, kReportRates)) actions_.SettingChanged({.pollingRate = value - 1});
      break;
    case EventClass::kMedia:
      // The flag here is true for a release, the reverse of the one ButtonAction gets.
      if (InRange(low, kFirstMediaEventCode, kLastMediaEventCode)) actions_.MediaAction(low - kMediaCodeOffset, !press);
      break;
  }
}

DeviceEvent EventOfEventMessage(WPARAM eventClass, LPARAM value) {
  // Only the low 16 bits of each parameter count; higher bits are cut off before the class is
  // compared.
  return {static_cast<EventClass>(eventClass & 0xFFFF), static_cast<std::uint16_t>(value & 0xFFFF)};
}

DeviceEvent EventOfPresenceMessage(WPARAM connected) {
  const std::uint16_t value = connected == 0 ? kPresenceRemoved : connected == 1 ? kPresenceConnected : 0;
  return {EventClass::kPresence, value};
}

}  // namespace brennic
