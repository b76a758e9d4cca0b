/*
 * Translates what the mouse reports into the action the monitor should take. The two EventOf
 * functions build a DeviceEvent from a window message, and ActionOf checks its value against the
 * range for its class and converts the mouse's numbering to the program's. It keeps no state, and
 * whatever fails a check comes out as NoAction.
 */
#include "brennic/core/DeviceActions.h"

#include "brennic/settings/SettingRanges.h"
#include "brennic/settings/SettingsBlock.h"

namespace brennic {

namespace {

using namespace wire::five;

// The mouse counts steps, sensitivities and rates from 1; values 7..10 of the CPI step are steps
// it has no level for.
constexpr FieldRange kCpiStepEvent{kCpiStepRange.first + 1, kCpiStepRange.last + 1};
constexpr FieldRange kReportRateEvent{kPollingRateRange.first + 1, kPollingRateRange.last + 1};
constexpr FieldRange kProfileEvent{kProfileIndexRange.first + 1, kProfileIndexRange.last + 1};
// Button numbers stay counted from 1; they are not shifted like the settings.
constexpr FieldRange kButtonNumber{1, kButtonCount};

// The dispatcher takes media codes 32..39; the media functions are numbered 25..32.
constexpr FieldRange kMediaEvent{32, 39};
// 32 - 7 = 25 is kMediaPlayer and 39 - 7 = 32 is kMediaVolumeDown.
constexpr int kMediaCodeOffset = 7;

}  // namespace

DeviceAction ActionOf(const DeviceEvent& event) {
  const int value = event.value;
  const int low = event.Low();
  const int high = event.High();
  // For buttons, programs and media codes a high part of 0 means pressed and any other value
  // released. The other classes ignore this flag.
  const bool press = high == 0;
  const bool isButton = kButtonNumber.Holds(low);
  switch (event.eventClass) {
    case EventClass::kTilt:
      if (value == kTiltRight) return ScrollAction{-1};
      if (value == kTiltLeft) return ScrollAction{1};
      break;
    case EventClass::kProfile:
      // The mouse's profile 1 becomes index 0.
      if (kProfileEvent.Holds(value)) return ProfileAction{value - 1};
      break;
    case EventClass::kButtonWithDisplay:
      if (isButton) return ButtonAction{low, press, press};
      break;
    case EventClass::kButton:
      if (isButton) return ButtonAction{low, press, false};
      break;
    case EventClass::kProgram:
      // The release of a program button gives NoAction, so one click starts the program once.
      if (isButton && press) return ProgramAction{low};
      break;
    case EventClass::kPresence:
      if (value == kPresenceConnected || value == kPresenceRemoved) return PresenceAction{value == kPresenceConnected};
      break;
    case EventClass::kTool:
      if (value == 1) return ToolAction{};
      break;
    case EventClass::kCpiStep:
      if (kCpiStepEvent.Holds(value)) return SettingChange{.cpiStep = value - 1};
      break;
    case EventClass::kSensitivity: {
      // The halves are judged separately: one out of range leaves its field at the default while
      // the other still applies. With both out of range the change equals an empty one and is
      // dropped.
      SettingChange change;
      if (kSensitivityRange.Holds(low)) change.sensitivityX = low;
      if (kSensitivityRange.Holds(high)) change.sensitivityY = high;
      if (change != SettingChange{}) return change;
      break;
    }
    case EventClass::kReportRate:
      if (kReportRateEvent.Holds(value)) return SettingChange{.pollingRate = value - 1};
      break;
    case EventClass::kMedia:
      // The second member means released, hence the negation: low 39 with high 0 gives code 32,
      // pressed.
      if (kMediaEvent.Holds(low)) return MediaAction{low - kMediaCodeOffset, !press};
      break;
  }
  return NoAction{};
}

DeviceEvent EventOfEventMessage(WPARAM eventClass, LPARAM value) {
  // Only the low 16 bits of each parameter count. A class the switch does not know ends as
  // NoAction.
  return {static_cast<EventClass>(eventClass & 0xFFFF), static_cast<std::uint16_t>(value & 0xFFFF)};
}

DeviceEvent EventOfPresenceMessage(WPARAM connected) {
  // A wParam other than 0 or 1 is passed on as value 0.
  const std::uint16_t value = connected == 0 ? kPresenceRemoved : connected == 1 ? kPresenceConnected : 0;
  return {EventClass::kPresence, value};
}

}  // namespace brennic
