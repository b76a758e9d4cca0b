/*
 * Writes the monitor's messages to stderr: diagnostics unconditionally, trace texts only when
 * TraceEnabled says yes.
 */
#include "brennic/DebugTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sys/Hex.h"

namespace brennic {

void Diagnostic(std::string_view line) {
  // The line is put together first so that it goes out in a single fputs, not in pieces.
  std::string text = "brennic: ";
  text.append(line);
  text.push_back('\n');
  std::fputs(text.c_str(), stderr);
}

bool TraceEnabled() {
  // The environment is read on the first call only; a later change has no effect, and a value
  // other than exactly 1 leaves tracing off.
  static const bool enabled = [] {
    const char* value = std::getenv("BRENNIC_TRACE");
    return value && std::strcmp(value, "1") == 0;
  }();
  return enabled;
}

void Trace(const char* format, ...) {
  if (!TraceEnabled()) return;
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

void TraceReport(std::string_view what, std::span<const std::uint8_t> report) {
  if (!TraceEnabled()) return;
  std::string text = "brennic: ";
  text.append(what);
  if (!report.empty()) text += ' ' + sys::HexBytes(report);
  text.push_back('\n');
  std::fputs(text.c_str(), stderr);
}

}  // namespace brennic
