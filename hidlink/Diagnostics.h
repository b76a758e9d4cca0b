#pragma once
// The library's only output: one line on stderr per diagnostic, and a hex dump of every report
// when HIDLINK_TRACE is set to a non-empty value other than "0".

#include <cstdint>
#include <span>
#include <string_view>

namespace hidlink {

void Diagnose(std::string_view text);
bool TraceEnabled();
void TraceReport(std::string_view what, std::span<const std::uint8_t> report, bool ok);

}  // namespace hidlink
