/*
 * Checks the decoding of five-byte event reports against fixed bytes, then the way back through
 * the encoder and the 32-bit event word. The fixed bytes pin the layout, which a round trip alone
 * can't do: a byte order swapped in both directions would still pass it.
 */
#include "wire/FiveProfileEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace wire::five;
using Bytes = std::vector<std::uint8_t>;

TEST(FiveProfileEvents, DecoderTakesWholeEventReportsOnly) {
  struct Case {
    const char* what;
    Bytes report;
    EventReportFault fault;
    DeviceEvent event;
  };
  // Class and value are sent low byte first: 0x00, 0x40 is class 0x4000, and 0x0A, 0x05 is value
  // 0x050A. Bytes after the fifth are ignored.
  const Case cases[] = {
      {"press of button 3", {0x0B, 0x00, 0x40, 0x03, 0x00}, EventReportFault::kNone, ButtonPress(3)},
      {"release of button 15", {0x0B, 0x00, 0x40, 0x0F, 0x01}, EventReportFault::kNone, ButtonRelease(15)},
      {"sensitivity, both bytes of the value",
       {0x0B, 0x00, 0xC0, 0x0A, 0x05},
       EventReportFault::kNone,
       {EventClass::kSensitivity, 0x050A}},
      {"padded by the transport",
       {0x0B, 0x00, 0x10, 0xFF, 0x00, 0xEE, 0xEE},
       EventReportFault::kNone,
       {EventClass::kTilt, kTiltLeft}},
      {"empty", {}, EventReportFault::kShort, {}},
      {"one byte short", {0x0B, 0x00, 0x40, 0x03}, EventReportFault::kShort, {}},
      {"another report id", {0x0C, 0x00, 0x40, 0x03, 0x00}, EventReportFault::kWrongReportId, {}},
      {"class the mouse does not have", {0x0B, 0x00, 0x90, 0x01, 0x00}, EventReportFault::kUnknownClass, {}},
      {"class in the wrong byte order", {0x0B, 0x40, 0x00, 0x03, 0x00}, EventReportFault::kUnknownClass, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DecodedEvent decoded = DecodeEventReport(c.report);
    EXPECT_EQ(decoded.fault, c.fault);
    EXPECT_EQ(static_cast<bool>(decoded), c.fault == EventReportFault::kNone);
    // Refused rows carry an empty event, which is not compared.
    if (decoded) {
      EXPECT_EQ(decoded.event, c.event);
    }
  }
}

TEST(FiveProfileEvents, EveryClassSurvivesEncodeAndDecodeAndTheEventWord) {
  for (EventClass c : kEventClasses) {
    const DeviceEvent event{c, 0x1234};
    const DecodedEvent decoded = DecodeEventReport(EncodeEventReport(event));
    ASSERT_TRUE(decoded) << static_cast<int>(c);
    EXPECT_EQ(decoded.event, event);
    EXPECT_EQ(DeviceEvent::FromWord(event.Word()), event);
  }
  // The class fills the upper 16 bits and the value the lower: 0x4000 and 0x0103 give 0x40000103.
  EXPECT_EQ((DeviceEvent{EventClass::kButtonWithDisplay, 0x0103}.Word()), 0x40000103u);
}

}  // namespace
