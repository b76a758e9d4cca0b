/*
 * Translates between step words and the key events of a record. ParseMacro builds a Macro and
 * refuses one that breaks the limits; SetMacro then copies it into a record without checking
 * again, and MacroStepWords turns a record's events back into words. A wait is no event of its
 * own: its time is kept in `pauseMs` of the event before it, which shapes both the parsing and the
 * writing.
 */
#include "brennic/settings/MacroSteps.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "brennic/settings/KeyCodeNames.h"
#include "platform/sys/Text.h"
#include "wire/FiveProfileReports.h"

namespace brennic {

namespace {

namespace macro = wire::five::macro;

constexpr std::uint8_t kPress = 1;
constexpr std::uint8_t kRelease = 2;
constexpr int kMaxRepeat = 255;  // the mouse's byte
constexpr int kUnitMs = macro::kPauseUnitMs;
constexpr int kMaxPauseMs = macro::kMaxPauseUnits * kUnitMs;
// A pause longer than a step's own units takes one of the macro's extensions.
constexpr int kPlainPauseMs = macro::kUnitsMask * kUnitMs;

const std::string kStepForms = "down:KEY, up:KEY, tap:KEY, wait:MS, repeat:N";

}  // namespace

bool Macro::operator==(const Macro& other) const {
  // The sizes must be compared before std::equal, which reads as many events from the other list
  // as this one holds.
  return name == other.name && repeat == other.repeat && events.size() == other.events.size() &&
         std::equal(events.begin(), events.end(), other.events.begin(), [](const MacroEvent& a, const MacroEvent& b) {
           return a.key == b.key && a.state == b.state && a.pauseMs == b.pauseMs;
         });
}

Parsed<Macro> ParseMacro(const std::string& name, std::span<const std::string> steps) {
  using Result = Parsed<Macro>;
  Macro m;
  if (name.size() > kMaxNameBytes) {
    return Result::Fail("a macro's name holds at most " + std::to_string(kMaxNameBytes) + " bytes, not " +
                        std::to_string(name.size()));
  }
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return Result::Fail("a macro's name holds a control character");
  }
  m.name = name;
  bool repeatGiven = false;
  // Presses are counted, not just noted: after `down:A down:A` the macro needs two `up:A`.
  std::map<std::uint8_t, int> down;  // key code -> presses not yet released
  int longPauses = 0;
  for (const std::string& step : steps) {
    const std::size_t colon = step.find(':');
    // Without a colon the whole step becomes the form, and the check below refuses it before the
    // form is used.
    const std::string form = sys::Lower(step.substr(0, colon));
    const std::string value = colon == std::string::npos ? "" : step.substr(colon + 1);
    const std::string where = "step '" + step + "': ";
    if (colon == std::string::npos) return Result::Fail(where + "a step is one of " + kStepForms);
    if (form == "repeat") {
      const auto n = sys::ParseNumber<int>(value, sys::NumberBase::kDecimal, 1, kMaxRepeat);
      if (!n) return Result::Fail(where + "repeat takes 1.." + std::to_string(kMaxRepeat));
      // `repeat` may stand anywhere among the steps, since it adds no event, but only once.
      if (repeatGiven) return Result::Fail(where + "a macro has one repeat");
      repeatGiven = true;
      m.repeat = *n;
    } else if (form == "wait") {
      const auto ms = sys::ParseNumber<int>(value, sys::NumberBase::kDecimal, 0, kMaxPauseMs);
      if (!ms || *ms % kUnitMs != 0) {
        return Result::Fail(where + "wait takes milliseconds in steps of " + std::to_string(kUnitMs) + ", 0.." +
                            std::to_string(kMaxPauseMs) + " (the mouse keeps no others)");
      }
      if (m.events.empty()) return Result::Fail(where + "a wait comes after a step (the mouse keeps none before the first)");
      // Waits in a row add up: `wait:100 wait:50` gives the event before them 150 ms. The sum is
      // checked as an int before it is narrowed to 16 bits.
      const int total = m.events.back().pauseMs + *ms;
      if (total > kMaxPauseMs) {
        return Result::Fail(where + "the pause after a step is at most " + std::to_string(kMaxPauseMs) + " ms");
      }
      m.events.back().pauseMs = static_cast<std::uint16_t>(total);
    } else if (form == "down" || form == "up" || form == "tap") {
      const auto key = KeyCodeOfName(value, KeyUse::kMacroStep);
      if (!key) {
        return Result::Fail(where + "unknown key '" + value +
                            "' (a key name such as A, F5, Enter, Ctrl, RShift, its code such as 0x33, or mouse-left, "
                            "mouse-right, mouse-middle, mouse-back, mouse-forward)");
      }
      if (form == "up" && down[*key] == 0) return Result::Fail(where + value + " is not down");
      // A tap adds both events and leaves the count in `down` alone, as it releases what it
      // presses. A wait after it belongs to the release, the last event added.
      if (form != "up") m.events.push_back({*key, kPress, 0});
      if (form != "down") m.events.push_back({*key, kRelease, 0});
      if (form == "down") ++down[*key];
      if (form == "up") --down[*key];
      if (m.events.size() > static_cast<std::size_t>(kMacroEventCount)) {
        return Result::Fail("a macro holds at most " + std::to_string(kMacroEventCount) + " events (a tap is two)");
      }
    } else {
      return Result::Fail(where + "a step is one of " + kStepForms);
    }
  }
  if (m.events.empty()) return Result::Fail("a macro needs a step (" + kStepForms + ")");
  // The map is ordered by key code, so the message names the lowest code still down.
  for (const auto& [key, presses] : down) {
    if (presses > 0) return Result::Fail("the macro leaves " + KeyCodeName(key) + " down: add up:" + KeyCodeName(key));
  }
  // `wait:0` at the end passes, since it leaves the pause at zero.
  if (m.events.back().pauseMs != 0) return Result::Fail("a wait after the last step is not kept by the mouse");
  // Long pauses are counted only now because several short waits can together push one pause over
  // the plain limit.
  for (const MacroEvent& e : m.events) longPauses += e.pauseMs > kPlainPauseMs ? 1 : 0;
  if (longPauses > macro::kMaxExtensions) {
    return Result::Fail("a macro holds at most " + std::to_string(macro::kMaxExtensions) + " pauses longer than " +
                        std::to_string(kPlainPauseMs) + " ms");
  }
  return Result::Ok(std::move(m));
}

void SetMacro(ButtonRecord& record, const Macro& m) {
  record.type = kFunctionMacro;
  SetMacroName(record, m.name);
  record.repeatCount = m.repeat;
  // Clearing every slot first keeps events of a longer, earlier macro out of the unused ones.
  std::memset(record.events, 0, sizeof record.events);
  // The copy has no bound of its own: the macro must hold at most kMacroEventCount events, as
  // ParseMacro ensures.
  std::copy(m.events.begin(), m.events.end(), record.events);
  record.eventCount = static_cast<std::uint16_t>(m.events.size());
}

std::vector<std::string> MacroStepWords(const ButtonRecord& record) {
  std::vector<std::string> words;
  if (record.repeatCount > 1) words.push_back("repeat:" + std::to_string(record.repeatCount));
  // The record's count is capped so that a larger one cannot lead the loop past the array.
  const int count = std::min<int>(record.eventCount, kMacroEventCount);
  for (int i = 0; i < count; ++i) {
    const MacroEvent& e = record.events[i];
    const MacroEvent* next = i + 1 < count ? &record.events[i + 1] : nullptr;
    std::uint16_t pause = e.pauseMs;
    // A press and release become a tap only with no pause between them. `down:A wait:50 up:A`
    // stays three words, because a tap has no place for the inner pause.
    if (e.state == kPress && pause == 0 && next && next->key == e.key && next->state == kRelease) {
      words.push_back("tap:" + KeyCodeName(e.key));
      // The release's pause follows the tap: a release of A with 100 ms gives `tap:A wait:100`.
      // The extra step of `i` then skips that release.
      pause = next->pauseMs;
      ++i;
    } else {
      // A state other than kPress is written as `up`.
      words.push_back((e.state == kPress ? "down:" : "up:") + KeyCodeName(e.key));
    }
    if (pause != 0) words.push_back("wait:" + std::to_string(pause));
  }
  return words;
}

}  // namespace brennic
