#pragma once
// The device events of the five-profile mouse: what the mouse reports by itself (a button, a
// tilt of the wheel, a profile or a setting it changed) and what the monitor does something
// about. One event is a class and a value:
//
//   input report (the mouse sends it on its HID interface, the bridge reads it there)
//     byte 0      kEventReportId
//     bytes 1..2  class, little-endian
//     bytes 3..4  value, little-endian
//   window message of the bridge (see hidlink/hidlink.h): wParam class, lParam value
//   event word (what the monitor dispatches): class << 16 | value
//
// Value layout: the low byte names a button (1..15), a media code or the X sensitivity; the
// high byte is 0 for a press and non-zero for a release, or the Y sensitivity.
// Presence (class 0x7000) is not something the mouse reports: the bridge tells the arrival and
// removal of the device by a message of its own, which the monitor turns into a presence
// event. It is a class of the event word all the same, so a report carrying it decodes.
// Nothing here depends on the host or the model; the bridge, the simulated mouse and the
// monitor include it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace wire::five {

enum class EventClass : std::uint16_t {
  kTilt = 0x1000,               // value 1 right, 255 left
  kProfile = 0x3000,            // value 1..5: the mouse switched to that profile
  kButtonWithDisplay = 0x4000,  // a button; a press also shows its macro on the display
  kButton = 0x5000,             // a button
  kProgram = 0x6000,            // a button whose function runs a program
  kPresence = 0x7000,           // value 1 connected, 2 removed
  kTool = 0xA000,               // value 1: open the configuration tool
  kCpiStep = 0xB000,            // value 1..6: the CPI step the mouse switched to, plus one
  kSensitivity = 0xC000,        // low X, high Y (1..20 each; other values leave that axis)
  kReportRate = 0xD000,         // value 1..4: the report rate the mouse switched to, plus one
  kMedia = 0xF000,              // low a media code, high the release flag
};

inline constexpr std::array kEventClasses = {
    EventClass::kTilt,       EventClass::kProfile, EventClass::kButtonWithDisplay,
    EventClass::kButton,     EventClass::kProgram, EventClass::kPresence,
    EventClass::kTool,       EventClass::kCpiStep, EventClass::kSensitivity,
    EventClass::kReportRate, EventClass::kMedia,
};

constexpr bool IsEventClass(std::uint16_t value) {
  for (EventClass c : kEventClasses) {
    if (static_cast<std::uint16_t>(c) == value) return true;
  }
  return false;
}

inline constexpr std::uint16_t kTiltRight = 1;
inline constexpr std::uint16_t kTiltLeft = 255;
inline constexpr std::uint16_t kPresenceConnected = 1;
inline constexpr std::uint16_t kPresenceRemoved = 2;
inline constexpr std::uint16_t kReleaseFlag = 0x0100;  // a button's release: high byte 1

struct DeviceEvent {
  EventClass eventClass{};
  std::uint16_t value = 0;

  constexpr std::uint8_t Low() const { return static_cast<std::uint8_t>(value & 0xFF); }
  constexpr std::uint8_t High() const { return static_cast<std::uint8_t>(value >> 8); }
  constexpr std::uint32_t Word() const { return static_cast<std::uint32_t>(eventClass) << 16 | value; }
  static constexpr DeviceEvent FromWord(std::uint32_t word) {
    return {static_cast<EventClass>(word >> 16), static_cast<std::uint16_t>(word & 0xFFFF)};
  }
  bool operator==(const DeviceEvent&) const = default;
};

constexpr DeviceEvent ButtonPress(int button) {
  return {EventClass::kButtonWithDisplay, static_cast<std::uint16_t>(button)};
}
constexpr DeviceEvent ButtonRelease(int button) {
  return {EventClass::kButtonWithDisplay, static_cast<std::uint16_t>(kReleaseFlag | button)};
}
constexpr DeviceEvent ProfileSwitched(int profile) {  // 1..5
  return {EventClass::kProfile, static_cast<std::uint16_t>(profile)};
}

// --- The input report ---

inline constexpr std::uint8_t kEventReportId = 0x0B;
inline constexpr std::size_t kEventReportLength = 5;
namespace event_report {
inline constexpr std::size_t kReportId = 0;
inline constexpr std::size_t kClass = 1;  // little-endian uint16
inline constexpr std::size_t kValue = 3;  // little-endian uint16
static_assert(kValue + 2 == kEventReportLength);
}  // namespace event_report

using EventReport = std::array<std::uint8_t, kEventReportLength>;

constexpr EventReport EncodeEventReport(const DeviceEvent& event) {
  const auto cls = static_cast<std::uint16_t>(event.eventClass);
  return {kEventReportId, static_cast<std::uint8_t>(cls & 0xFF), static_cast<std::uint8_t>(cls >> 8),
          static_cast<std::uint8_t>(event.value & 0xFF), static_cast<std::uint8_t>(event.value >> 8)};
}

// Why an input report is not an event. A report may be longer than kEventReportLength (a
// transport can pad it); the bytes past it carry nothing.
enum class EventReportFault { kNone, kShort, kWrongReportId, kUnknownClass };

constexpr std::string_view FaultText(EventReportFault fault) {
  switch (fault) {
    case EventReportFault::kNone: return "none";
    case EventReportFault::kShort: return "shorter than an event report";
    case EventReportFault::kWrongReportId: return "not the event report id";
    case EventReportFault::kUnknownClass: return "unknown event class";
  }
  return "?";
}

struct DecodedEvent {
  DeviceEvent event{};
  EventReportFault fault = EventReportFault::kNone;
  constexpr explicit operator bool() const { return fault == EventReportFault::kNone; }
};

constexpr DecodedEvent DecodeEventReport(std::span<const std::uint8_t> r) {
  if (r.size() < kEventReportLength) return {{}, EventReportFault::kShort};
  if (r[event_report::kReportId] != kEventReportId) return {{}, EventReportFault::kWrongReportId};
  const auto cls = static_cast<std::uint16_t>(r[event_report::kClass] | r[event_report::kClass + 1] << 8);
  if (!IsEventClass(cls)) return {{}, EventReportFault::kUnknownClass};
  const auto value = static_cast<std::uint16_t>(r[event_report::kValue] | r[event_report::kValue + 1] << 8);
  return {{static_cast<EventClass>(cls), value}, EventReportFault::kNone};
}

static_assert(DecodeEventReport(EncodeEventReport(ButtonRelease(3))).event == ButtonRelease(3));

}  // namespace wire::five
