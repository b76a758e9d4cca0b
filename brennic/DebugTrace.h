#pragma once
// The monitor's diagnostics. It shows nothing to the user: a diagnostic is one line on
// stderr; trace texts (the player's progress, every device report in hex) appear only when
// BRENNIC_TRACE=1 is set in the environment.

#include <cstdint>
#include <span>
#include <string_view>

namespace brennic {

void Diagnostic(std::string_view line);
bool TraceEnabled();
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceReport(std::string_view what, std::span<const std::uint8_t> report);

}  // namespace brennic
