#pragma once
// The library's only output (platform/sys/Trace.h): one "hidlink: ..." line on stderr per
// diagnostic, and with HIDLINK_TRACE set (not "" or "0") a line for every report with its
// bytes in hex. The bridge reads the switch again whenever it makes a backend, so it follows
// the environment the way the choice of backend does.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/sys/Trace.h"

namespace hidlink {

inline sys::TraceChannel trace{"hidlink", "HIDLINK_TRACE"};

// "WHAT ok|failed LENGTH: BYTES" for one feature exchange.
inline void TraceExchange(std::string_view what, std::span<const std::uint8_t> report, bool ok) {
  if (!trace.On()) return;
  trace.Report(std::string(what) + (ok ? " ok " : " failed ") + std::to_string(report.size()) + ":", report);
}

}  // namespace hidlink
