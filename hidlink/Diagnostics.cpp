#include "hidlink/Diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sys/Hex.h"

namespace hidlink {

void Diagnose(std::string_view text) {
  std::string line = "hidlink: ";
  line.append(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

bool TraceEnabled() {
  // Read once: the setting is fixed for the life of the process.
  static const bool enabled = [] {
    const char* v = std::getenv("HIDLINK_TRACE");
    return v && *v && std::string_view(v) != "0";
  }();
  return enabled;
}

void TraceReport(std::string_view what, std::span<const std::uint8_t> report, bool ok) {
  if (!TraceEnabled()) {
    return;
  }
  std::string line(what);
  line += ok ? " ok " : " failed ";
  line += std::to_string(report.size());
  line += ':';
  if (!report.empty()) line += ' ' + sys::HexBytes(report);
  Diagnose(line);
}

}  // namespace hidlink
