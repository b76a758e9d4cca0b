#include "platform/hid/ReportDescriptor.h"

#include <gtest/gtest.h>

#include <vector>

namespace hid {
namespace {

// A vendor collection with report id 1: 7 bytes of feature data, 2 bytes of input.
const std::vector<std::uint8_t> kVendorFeature = {
    0x06, 0x00, 0xFF,        // usage page (vendor)
    0x09, 0x01,              // usage
    0xA1, 0x01,              // collection (application)
    0x85, 0x01,              //   report id 1
    0x75, 0x08,              //   report size 8
    0x95, 0x07,              //   report count 7
    0x09, 0x02, 0xB1, 0x02,  // feature (data, var, abs)
    0x95, 0x02,              //   report count 2
    0x09, 0x03, 0x81, 0x02,  // input
    0xC0,
};

TEST(ReportDescriptor, FeatureLengthCountsTheReportIdByte) {
  ReportLengths lengths = ParseReportLengths(kVendorFeature);
  EXPECT_EQ(lengths.feature, 8);
  EXPECT_EQ(lengths.input, 3);
  EXPECT_EQ(lengths.output, 0);
}

TEST(ReportDescriptor, LongestReportWinsAndPushPopRestoreGlobals) {
  const std::vector<std::uint8_t> d = {
      0x85, 0x02, 0x75, 0x01, 0x95, 0x0C, 0xB1, 0x02,  // id 2: 12 bits -> 2 bytes
      0xA4,                                            // push
      0x85, 0x03, 0x75, 0x08, 0x95, 0x10, 0xB1, 0x02,  // id 3: 16 bytes
      0xB4,                                            // pop: id 2, 1-bit fields again
      0x95, 0x04, 0xB1, 0x02,                          // id 2: 4 more bits -> 16 bits
  };
  EXPECT_EQ(ParseReportLengths(d).feature, 17);
}

TEST(ReportDescriptor, NoFeatureItemsOrTruncatedItemsGiveWhatWasUnderstood) {
  // A plain mouse collection: no feature reports.
  const std::vector<std::uint8_t> mouse = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x75,
                                           0x08, 0x95, 0x03, 0x81, 0x06, 0xC0};
  EXPECT_EQ(ParseReportLengths(mouse).feature, 0);
  std::vector<std::uint8_t> cut(kVendorFeature.begin(), kVendorFeature.begin() + 16);
  EXPECT_EQ(ParseReportLengths(cut).feature, 0);  // the feature item's data byte is missing
  const std::vector<std::uint8_t> huge = {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0xB1, 0x02};
  EXPECT_EQ(ParseReportLengths(huge).feature, 65535);
  EXPECT_EQ(ParseReportLengths({}).feature, 0);
}

// What tells a configuration interface from a plain pointer one: a feature report.
TEST(ReportDescriptor, DeclaresFeatureReportsOnlyWhereTheyAre) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool declares;
  };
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
    EXPECT_EQ(ParseReportLengths(c.bytes).feature > 0, c.declares) << c.what;
  }
}

}  // namespace
}  // namespace hid
