// Reports from the mouse are outside input: a macro report of any length, entry count and
// content must decode into its one record and nowhere else. The first byte picks the profile
// and button, the rest is the report. The same bytes also go through the performance and
// button decoders, padded or cut to their fixed lengths.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "brennic/device/DeviceReports.h"
#include "brennic/device/MacroReport.h"
#include "brennic/settings/SettingsBlock.h"

namespace {

// A record between two guard areas that must come out untouched.
struct Guarded {
  std::uint8_t before[64];
  brennic::ButtonRecord record;
  std::uint8_t after[64];
};

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int profile = data[0] % brennic::kProfileCount;
  const int button = (data[0] / brennic::kProfileCount) % brennic::kButtonCount;
  const std::span<const std::uint8_t> report(data + 1, size - 1);

  Guarded g;
  std::memset(&g, 0xA5, sizeof g);
  brennic::DecodeMacro(report, profile, button, g.record);
  for (std::uint8_t b : g.before) Check(b == 0xA5);
  for (std::uint8_t b : g.after) Check(b == 0xA5);
  Check(g.record.type == brennic::kFunctionMacro);
  Check(g.record.eventCount <= brennic::kMacroEventCount);
  Check(std::memchr(g.record.name, 0, sizeof g.record.name) != nullptr);
  Check(!brennic::MacroName(g.record).empty());
  for (int i = g.record.eventCount; i < brennic::kMacroEventCount; ++i) {
    Check(g.record.events[i].key == 0 && g.record.events[i].state == 0 && g.record.events[i].pauseMs == 0);
  }
  for (int i = 0; i < g.record.eventCount; ++i) Check(g.record.events[i].state == 1 || g.record.events[i].state == 2);

  // What was read goes back out as a well-formed report.
  const brennic::MacroReport out = brennic::EncodeMacro(g.record, profile, button);
  Check(out[wire::five::macro::kEntryCount] <= wire::five::macro::kMaxEntries);

  std::array<std::uint8_t, brennic::kPerformanceLength> performance{};
  std::copy_n(report.begin(), std::min(report.size(), performance.size()), performance.begin());
  std::array<std::uint8_t, brennic::kButtonsLength> buttons{};
  std::copy_n(report.begin(), std::min(report.size(), buttons.size()), buttons.begin());
  brennic::ProfileRecord p{};
  brennic::NewProfile(p, profile);
  brennic::DecodePerformance(performance, p);
  brennic::DecodeButtons(buttons, p);
  for (const brennic::ButtonRecord& r : p.buttons) Check(r.eventCount <= brennic::kMacroEventCount);
  return 0;
}
