#pragma once
// Reading a HID report descriptor far enough to know the longest feature report, which is
// what decides whether an interface can carry the configuration reports.

#include <cstdint>
#include <span>

namespace hid {

struct ReportLengths {
  std::uint16_t input = 0;
  std::uint16_t output = 0;
  std::uint16_t feature = 0;
};

// Byte lengths of the longest input, output and feature report, one report id byte
// included (also when the descriptor uses no report ids: byte 0 then carries id 0); 0 for a
// kind the descriptor does not declare. Never reads outside `descriptor`; a truncated or
// malformed descriptor yields what was understood up to the fault.
ReportLengths ParseReportLengths(std::span<const std::uint8_t> descriptor);

}  // namespace hid
