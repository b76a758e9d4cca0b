// Hexadecimal numbers as the programs print them: ids with four digits, function codes with
// eight, wider values never cut.

#include "platform/sys/Hex.h"

#include <gtest/gtest.h>

namespace {

TEST(HexNumber, PadsToTheDigitsAskedForAndNeverCuts) {
  struct Case {
    std::uint32_t value;
    int minDigits;
    sys::HexCase letters;
    const char* text;
  };
  const Case cases[] = {
      {0x2c4e, 4, sys::HexCase::kLower, "2c4e"},
      {0xb, 4, sys::HexCase::kLower, "000b"},
      {0, 4, sys::HexCase::kLower, "0000"},
      {0x12345, 4, sys::HexCase::kLower, "12345"},
      {0x02010600, 8, sys::HexCase::kUpper, "02010600"},
      {0xFFFFFFFF, 8, sys::HexCase::kUpper, "FFFFFFFF"},
      {0xabcdef, 0, sys::HexCase::kUpper, "ABCDEF"},
      {0, 0, sys::HexCase::kLower, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(sys::HexNumber(c.value, c.minDigits, c.letters), c.text) << c.text;
}

}  // namespace
