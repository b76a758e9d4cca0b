#pragma once
// One way of reaching the mouse. The bridge owns one backend at a time and calls it from the
// program's threads: OpenDevice/CloseDevice/StartMonitor/StopMonitor from the window's thread,
// SetFeature/GetFeature from the device job thread. A backend is safe for that mix.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "wire/FiveProfileEvents.h"

namespace hidlink {

// What the mouse reported, in the order the monitor saw it.
struct Notice {
  enum class Kind { Connected, Removed, Event };
  Kind kind = Kind::Event;
  wire::five::DeviceEvent event{};  // Kind::Event
};

// The notice of one input report from the mouse, through the one decoder both backends use;
// none for a report that is not an event (dropped with a trace line).
std::optional<Notice> NoticeOfInputReport(std::string_view backend, std::span<const std::uint8_t> report);

class Backend {
public:
  using NoticeSink = std::function<void(const Notice&)>;

  virtual ~Backend() = default;

  // Starts watching the mouse; `sink` is called from the backend's monitor thread, one
  // notice at a time, until StopMonitor returns. False: the monitor could not start.
  [[nodiscard]] virtual bool StartMonitor(NoticeSink sink) = 0;
  // Stops and joins the monitor thread; no call to the sink after it returns. Idempotent.
  virtual void StopMonitor() = 0;

  [[nodiscard]] virtual bool OpenDevice() = 0;
  virtual void CloseDevice() = 0;
  // `report` is the whole report, byte 0 the command code (the report id).
  [[nodiscard]] virtual bool SetFeature(std::span<const std::uint8_t> report) = 0;
  // On entry byte 0 names the report; on success `report` holds the answer.
  [[nodiscard]] virtual bool GetFeature(std::span<std::uint8_t> report) = 0;
  // The mouse's node that the last OpenDevice found but was not allowed to open; "" otherwise.
  virtual std::string DeniedNode() { return {}; }
};

}  // namespace hidlink
