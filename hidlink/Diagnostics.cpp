/*
 * Builds each diagnostic as one finished line for stderr; an atomic flag taken from the
 * environment gates the trace and report lines, while Diagnose itself writes regardless.
 */
#include "hidlink/Diagnostics.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sys/Hex.h"

namespace hidlink {

namespace {
// Read by every thread of the library, written when a backend is made.
std::atomic<bool> traceOn{false};
}  // namespace

void Diagnose(std::string_view text) {
  std::string line = "hidlink: ";
  line.append(text);
  line.push_back('\n');
  // One write for the whole line, so lines from different threads do not mix.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void ReadTraceSetting() {
  const char* v = std::getenv("HIDLINK_TRACE");
  // Unset, empty and "0" mean off; other values, even "00", mean on.
  traceOn = v && *v && std::string_view(v) != "0";
}

bool TraceEnabled() { return traceOn.load(); }

void TraceLine(std::string_view text) {
  if (TraceEnabled()) Diagnose(text);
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
