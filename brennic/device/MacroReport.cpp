#include "brennic/device/MacroReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace brennic {

namespace {

namespace macro = five::macro;
using macro::kPauseUnitMs;
using macro::kReleaseBit;
using macro::kUnitsMask;
constexpr int kMaxStepUnits = kUnitsMask;

// Extension kinds 1, 2, 3 multiply their count by 1, 2, 4.
int ExtensionFactor(std::uint8_t kind) { return kind >= 1 && kind <= 3 ? 1 << (kind - 1) : 0; }

std::uint8_t ByteAt(std::span<const std::uint8_t> report, std::size_t offset) {
  return offset < report.size() ? report[offset] : 0;
}

}  // namespace

MacroReport EncodeMacro(const ButtonRecord& record, int profile, int button) {
  MacroReport r{};
  r[five::kCommandByte] = kCmdMacro;
  r[five::kLengthByte] = kMacroLength;
  r[macro::kProfile] = static_cast<std::uint8_t>(profile);
  r[macro::kButton] = static_cast<std::uint8_t>(button);
  r[macro::kRepeat] = static_cast<std::uint8_t>(std::clamp(record.repeatCount, 1, 255));
  const std::string name = MacroName(record);
  std::memcpy(&r[macro::kName], name.data(), std::min(name.size(), macro::kNameLength));

  // The record comes from the shared block as well as from our own files: never trust its count.
  const int steps = std::min<int>(record.eventCount, kMacroEventCount);
  std::size_t entry = macro::kEntries;
  int extensions = 0;
  for (int i = 0; i < steps; ++i) {
    int units = 0;
    if (i > 0) {
      units = (record.events[i - 1].pauseMs + kPauseUnitMs / 2) / kPauseUnitMs;
      units = std::min(units, kMacroMaxPauseUnits);
    }
    if (units > kMaxStepUnits) {
      const int m = units < 382 ? 1 : units < 637 ? 2 : 4;
      const int x = (units - kMaxStepUnits + m - 1) / m;
      units -= m * x;
      if (extensions < kMacroMaxExtensions) {
        r[entry++] = static_cast<std::uint8_t>(m == 1 ? 1 : m == 2 ? 2 : 3);
        r[entry++] = static_cast<std::uint8_t>(x);
        ++extensions;
      }
    }
    const bool release = record.events[i].state != 1;
    r[entry++] = record.events[i].key;
    r[entry++] = static_cast<std::uint8_t>((units & kUnitsMask) | (release ? kReleaseBit : 0));
  }
  r[macro::kEntryCount] = static_cast<std::uint8_t>(steps + extensions);
  return r;
}

void DecodeMacro(std::span<const std::uint8_t> report, int profile, int button, ButtonRecord& record) {
  const std::uint8_t repeat = ByteAt(report, macro::kRepeat);
  record.number = repeat;
  record.repeatCount = repeat;
  record.type = kFunctionMacro;

  char raw[macro::kNameLength + 1] = {};
  for (std::size_t i = 0; i < macro::kNameLength; ++i) raw[i] = static_cast<char>(ByteAt(report, macro::kName + i));
  // The name ends at its first NUL, as a C string does; trailing blanks are padding.
  std::string name(raw);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  SetMacroName(record, name);
  // Also when nothing of the name fits the record (it cuts only between whole characters).
  if (MacroName(record).empty()) {
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "Pro%d-M%d", profile + 1, button + 1);
    SetMacroName(record, fallback);
  }

  std::memset(record.events, 0, sizeof record.events);
  record.eventCount = 0;

  // The count byte may claim more entries than the report holds; only those it holds count.
  const std::size_t held = report.size() > macro::kEntries ? (report.size() - macro::kEntries) / 2 : 0;
  const int available = static_cast<int>(std::min(held, macro::kMaxEntries));
  int n = std::min<int>(ByteAt(report, macro::kEntryCount), available);

  MacroEvent steps[macro::kMaxEntries] = {};
  int entry = 0;
  for (int i = 0; i < n; ++i) {
    int extra = 0;
    const std::uint8_t first = report[macro::kEntries + 2 * entry];
    if (const int factor = ExtensionFactor(first)) {
      extra = factor * report[macro::kEntries + 2 * entry + 1];
      ++entry;
      --n;
      if (entry >= available) break;  // an extension with no step after it
    }
    const std::uint8_t key = report[macro::kEntries + 2 * entry];
    const std::uint8_t d = report[macro::kEntries + 2 * entry + 1];
    steps[i].key = key;
    steps[i].state = (d & kReleaseBit) ? 2 : 1;
    steps[i].pauseMs = 0;
    if (i > 0) steps[i - 1].pauseMs = static_cast<std::uint16_t>((extra + (d & kUnitsMask)) * kPauseUnitMs);
    ++entry;
  }
  if (n < 0 || n > kMacroEventCount) return;  // more steps than a record holds: no macro
  std::memcpy(record.events, steps, sizeof(MacroEvent) * static_cast<std::size_t>(n));
  record.eventCount = static_cast<std::uint16_t>(n);
}

}  // namespace brennic
