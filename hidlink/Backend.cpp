#include "hidlink/Backend.h"

#include "hidlink/Diagnostics.h"
#include "platform/sys/Hex.h"

#include <string>

namespace hidlink {

std::optional<Notice> NoticeOfInputReport(std::string_view backend, std::span<const std::uint8_t> report) {
  const wire::five::DecodedEvent decoded = wire::five::DecodeEventReport(report);
  if (TraceEnabled()) {
    std::string line(backend);
    line += decoded ? " input: " : " input dropped, " + std::string(FaultText(decoded.fault)) + ": ";
    line += sys::HexBytes(report);
    TraceLine(line);
  }
  // A report that is not an event reaches nobody: the monitor acts on events only.
  if (!decoded) return std::nullopt;
  return Notice{Notice::Kind::Event, decoded.event};
}

}  // namespace hidlink
