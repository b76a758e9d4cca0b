#include "hidlink/Backend.h"

#include "hidlink/BridgeTrace.h"

#include <string>

namespace hidlink {

std::optional<Notice> NoticeOfInputReport(std::string_view backend, std::span<const std::uint8_t> report) {
  const wire::five::DecodedEvent decoded = wire::five::DecodeEventReport(report);
  if (!decoded) {
    // A report that is not an event reaches nobody: the monitor acts on events only.
    if (trace.On()) {
      trace.Report(std::string(backend) + " input dropped, " + std::string(FaultText(decoded.fault)) + ":", report);
    }
    return std::nullopt;
  }
  if (trace.On()) trace.Report(std::string(backend) + " input:", report);
  return Notice{Notice::Kind::Event, decoded.event};
}

}  // namespace hidlink
