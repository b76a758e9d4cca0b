/*
 * Checks that the descriptor scan walks item by item, using each item's size, instead of searching
 * for a byte value.
 */
#include "hidlink/ReportDescriptor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ReportDescriptor, FindsFeatureItemsOnlyWhereTheyAre) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool expected;
  };
  // The low two bits of a short item's prefix give its data size, so after 0x06 the two 0xB1 bytes
  // are data. 0xFE starts a long item whose next byte is its length: with 0x02 two data bytes are
  // skipped and the third 0xB1 is a real feature item, while 0x40 asks for 64 bytes that are not
  // there.
  const Case cases[] = {
      {"empty", {}, false},
      // usage page, usage, collection, report id 6, count 39, feature (data, var, abs), end
      {"vendor feature report",
       {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x06, 0x95, 0x27, 0xB1, 0x02, 0xC0},
       true},
      {"input only", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x81, 0x02, 0xC0}, false},
      {"feature byte hidden in item data", {0x06, 0xB1, 0xB1, 0x81, 0x02}, false},
      {"feature item cut short", {0x05, 0x01, 0xB1}, false},
      {"long item skipped", {0xFE, 0x02, 0x00, 0xB1, 0xB1, 0xB1, 0x00}, true},
      {"long item past the end", {0xFE, 0x40, 0x00, 0xB1}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hidlink::DeclaresFeatureReports(c.bytes), c.expected) << c.what;
  }
}

}  // namespace
