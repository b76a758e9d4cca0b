/*
 * Checks how sys turns text into numbers, lower-cases it, compares names and trims blanks. The
 * number cases run through one table at type long; single checks follow for bounds given by the
 * caller, an unsigned type and the variant that stops at the first non-digit. Results are compared
 * as optionals, so a refused text shows as nullopt and not as some number.
 */
#include "platform/sys/Text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using sys::NumberBase;

TEST(Text, NumbersAreTheWholeTextInTheirBaseAndRange) {
  struct Case {
    const char* text;
    NumberBase base;
    std::optional<long> expected;
  };
  // A leading zero does not switch to octal, so 010 is 10. The 0x prefix is optional in kHex,
  // refused in kDecimal, and no number when no digit follows it.
  const Case cases[] = {
      {"42", NumberBase::kDecimal, 42},
      {"-7", NumberBase::kDecimal, -7},
      {"0x1F", NumberBase::kDecimal, std::nullopt},
      {"0x1F", NumberBase::kDecimalOrHex, 31},
      {"0X1f", NumberBase::kDecimalOrHex, 31},
      {"010", NumberBase::kDecimalOrHex, 10},
      {"1F", NumberBase::kHex, 31},
      {"0x1F", NumberBase::kHex, 31},
      {"0x", NumberBase::kDecimalOrHex, std::nullopt},
      {"", NumberBase::kDecimal, std::nullopt},
      {" 4", NumberBase::kDecimal, std::nullopt},
      {"4 ", NumberBase::kDecimal, std::nullopt},
      {"4x", NumberBase::kDecimal, std::nullopt},
      {"99999999999999999999", NumberBase::kDecimal, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sys::ParseNumber<long>(c.text, c.base), c.expected) << '"' << c.text << '"';
  }
  // Both bounds belong to the range.
  EXPECT_EQ(sys::ParseNumber<int>("20", NumberBase::kDecimal, 1, 20), 20);
  EXPECT_EQ(sys::ParseNumber<int>("21", NumberBase::kDecimal, 1, 20), std::nullopt);
  EXPECT_EQ(sys::ParseNumber<int>("0", NumberBase::kDecimal, 1, 20), std::nullopt);
  EXPECT_EQ(sys::ParseNumber<std::uint32_t>("-1"), std::nullopt) << "no sign where the type has none";

  EXPECT_EQ(sys::ParseLeadingNumber<int>("12 px"), 12);
  EXPECT_EQ(sys::ParseLeadingNumber<int>("px"), std::nullopt);
}

TEST(Text, CaseAndBlanks) {
  EXPECT_EQ(sys::Lower("GAME.Exe"), "game.exe");
  EXPECT_EQ(sys::Lower("ÄÖ"), "ÄÖ") << "bytes of UTF-8 sequences stay as they are";
  EXPECT_TRUE(sys::SameName("Setting", "SETTING"));
  // A name that is merely the start of the other is a different name.
  EXPECT_FALSE(sys::SameName("Setting", "Settings"));
  EXPECT_EQ(sys::Trim(" \t game.exe \r\n\v\f"), "game.exe");
  EXPECT_EQ(sys::Trim(" \t "), "");
  EXPECT_EQ(sys::Trim("a b"), "a b");
}

}  // namespace
