// Macros in the mouse's form: steps, pauses in 50 ms units with delay extensions, names.

#include "brennic/device/MacroReport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using namespace brennic;

struct Step {
  std::uint8_t key;
  std::uint8_t state;
  std::uint16_t pauseMs;
};

ButtonRecord Macro(std::initializer_list<Step> steps, int repeat = 1, const char* name = "") {
  ButtonRecord record{};
  record.type = kFunctionMacro;
  record.repeatCount = repeat;
  SetMacroName(record, name);
  for (const Step& s : steps) record.events[record.eventCount++] = {s.key, s.state, s.pauseMs};
  return record;
}

std::vector<int> Entries(const MacroReport& r) {
  return std::vector<int>(r.begin() + five::macro::kEntries,
                          r.begin() + five::macro::kEntries + 2 * r[five::macro::kEntryCount]);
}

TEST(MacroEncode, HeaderNameAndPausesInUnits) {
  // 7000 ms is 140 units: an extension of 13 and a step of 127. 74 ms rounds to 1 unit,
  // 75 ms (a half) up to 2. The last step's pause is not sent.
  const MacroReport r = EncodeMacro(Macro({{4, 1, 7000}, {4, 2, 74}, {5, 1, 75}, {5, 2, 999}}, 0, "Jump"), 2, 4);
  EXPECT_EQ((std::vector<int>{r[0], r[1], r[2], r[3], r[4]}), (std::vector<int>{9, 0x82, 2, 4, 1}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r[5])), "Jump");
  EXPECT_EQ(r[five::macro::kEntryCount], 5);
  EXPECT_EQ(Entries(r), (std::vector<int>{4, 0, 1, 13, 4, 0x80 | 127, 5, 1, 5, 0x80 | 2}));
}

TEST(MacroEncode, ExtensionKindsAndTheirLimit) {
  struct Case {
    std::uint16_t pauseMs;
    std::vector<int> entriesOfSecondStep;
  };
  const Case cases[] = {
      {6350, {0x17, 127}},           // 127 units: no extension
      {19050, {1, 254, 0x17, 127}},  // 381 units: x1
      {19100, {2, 128, 0x17, 126}},  // 382 units: x2, ceil(255 / 2)
      {31850, {3, 128, 0x17, 125}},  // 637 units: x4
      {65535, {3, 255, 0x17, 127}},  // beyond what the mouse holds: the longest pause
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pauseMs);
    const MacroReport r = EncodeMacro(Macro({{0x16, 1, c.pauseMs}, {0x17, 1, 0}}), 0, 0);
    std::vector<int> entries = Entries(r);
    EXPECT_EQ(std::vector<int>(entries.begin() + 2, entries.end()), c.entriesOfSecondStep);
  }

  // 40 steps with long pauses: only ten extensions go out, the rest keep the step's units.
  ButtonRecord record = Macro({});
  for (int i = 0; i < kMacroEventCount; ++i) record.events[record.eventCount++] = {4, 1, 7000};
  const MacroReport r = EncodeMacro(record, 0, 0);
  EXPECT_EQ(r[five::macro::kEntryCount], 50);
  ButtonRecord read{};
  DecodeMacro(r, 0, 0, read);
  ASSERT_EQ(read.eventCount, 40);
  EXPECT_EQ(read.events[9].pauseMs, 7000);   // before the 11th step: the tenth extension
  EXPECT_EQ(read.events[10].pauseMs, 6350);  // no extension left
}

TEST(MacroDecode, RoundTripKeepsStepsPausesAndRepeat) {
  const ButtonRecord original = Macro({{4, 1, 100}, {240, 1, 7000}, {240, 2, 50}, {4, 2, 0}}, 3, "Combo");
  ButtonRecord read{};
  DecodeMacro(EncodeMacro(original, 1, 6), 1, 6, read);
  EXPECT_EQ(read.type, kFunctionMacro);
  EXPECT_EQ(read.repeatCount, 3);
  EXPECT_EQ(read.number, 3);
  EXPECT_EQ(MacroName(read), "Combo");
  ASSERT_EQ(read.eventCount, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(read.events[i].key, original.events[i].key) << i;
    EXPECT_EQ(read.events[i].state, original.events[i].state) << i;
  }
  EXPECT_EQ(read.events[0].pauseMs, 100);
  EXPECT_EQ(read.events[1].pauseMs, 7000);
  EXPECT_EQ(read.events[2].pauseMs, 50);
  EXPECT_EQ(read.events[3].pauseMs, 0);  // the mouse keeps no pause after the last step
}

TEST(MacroDecode, BlankNameIsNamedAfterProfileAndButton) {
  // Blanks; a NUL before other bytes (the name ends there); only bytes a name cannot start with.
  const std::string names[] = {std::string(23, ' '), std::string("\0\0\0junk", 7), std::string(24, '\xA4')};
  for (const std::string& name : names) {
    MacroReport r = EncodeMacro(Macro({{4, 1, 0}}), 2, 4);
    std::copy(name.begin(), name.end(), r.begin() + five::macro::kName);
    ButtonRecord read{};
    DecodeMacro(r, 2, 4, read);
    EXPECT_EQ(MacroName(read), "Pro3-M5");
  }
}

TEST(MacroDecode, CountsTheReportCannotHoldGiveNoSteps) {
  ButtonRecord stale = Macro({{9, 1, 10}, {9, 2, 10}});

  // 45 plain steps claimed: more than a record holds.
  MacroReport r{};
  r[0] = 9;
  r[five::macro::kEntryCount] = 45;
  for (std::size_t i = five::macro::kEntries; i < r.size(); i += 2) r[i] = 4;
  ButtonRecord read = stale;
  DecodeMacro(r, 0, 0, read);
  EXPECT_EQ(read.eventCount, 0);
  EXPECT_EQ(read.events[0].key, 0);

  // 255 entries claimed, 50 held, ten of them extensions: the 40 steps it holds are read.
  for (int i = 0; i < 10; ++i) {
    r[five::macro::kEntries + 4 * i] = 1;
    r[five::macro::kEntries + 4 * i + 1] = 2;
  }
  r[five::macro::kEntryCount] = 255;
  read = stale;
  DecodeMacro(r, 0, 0, read);
  EXPECT_EQ(read.eventCount, 40);

  // A short answer holds fewer entries still; an extension at its very end has no step.
  const std::vector<std::uint8_t> shorter = {9, 0x82, 0, 0, 1, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0,        0, 0,
                                             0, 0,    0, 0, 0, 0,   0,   0, 0, 0, 0, 3, 4, 0, 4, 0x80 | 3, 2, 7};
  read = stale;
  DecodeMacro(shorter, 0, 0, read);
  EXPECT_EQ(MacroName(read), "ab");
  ASSERT_EQ(read.eventCount, 2);
  EXPECT_EQ(read.events[0].pauseMs, 150);
}

}  // namespace
