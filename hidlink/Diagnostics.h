#pragma once
// The library's only output: one line on stderr per diagnostic, and, when HIDLINK_TRACE is set
// to a non-empty value other than "0", a line for every report with its bytes in hex.

#include <cstdint>
#include <span>
#include <string_view>

namespace hidlink {

void Diagnose(std::string_view text);
// Reads HIDLINK_TRACE again. The bridge calls it whenever it makes a backend, so the setting
// follows the environment the way the choice of backend does.
void ReadTraceSetting();
bool TraceEnabled();
void TraceLine(std::string_view text);
// "WHAT ok|failed LENGTH: BYTES"
void TraceReport(std::string_view what, std::span<const std::uint8_t> report, bool ok);

}  // namespace hidlink
