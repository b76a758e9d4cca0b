// The system page's conversions between the desktop's pointer settings and its sliders, as
// plain values.

#include <gtest/gtest.h>

#include "quillon/pages/SystemSetting.h"

namespace pages {
namespace {

TEST(SystemConversions, SettingsToSlidersAndBack) {
  struct Speed {
    int speed, position, written;
  };
  // Neighbouring speeds can share a position, so a round trip may lower the value: 11 goes to
  // position 6, which writes 10. The rows fit speed / 2 + 1 in whole numbers, and position 1
  // writes 1, not 0.
  for (const Speed& c : {Speed{10, 6, 10}, Speed{3, 2, 2}, Speed{1, 1, 1}, Speed{20, 11, 20}, Speed{11, 6, 10}}) {
    EXPECT_EQ(SpeedPosition(c.speed), c.position) << c.speed;
    EXPECT_EQ(SpeedOfPosition(c.position), c.written) << c.speed;
  }
  struct DoubleClick {
    int ms, position, written;
  };
  // The slider runs backwards, from 900 ms at 1 to 200 ms at 11 in steps of 70: 269 still gives
  // 11, 270 gives 10, and times outside that range stop at the ends.
  for (const DoubleClick& c :
       {DoubleClick{500, 7, 480}, DoubleClick{100, 11, 200}, DoubleClick{1000, 1, 900}, DoubleClick{200, 11, 200},
        DoubleClick{269, 11, 200}, DoubleClick{270, 10, 270}, DoubleClick{5000, 1, 900}}) {
    EXPECT_EQ(DoubleClickPosition(c.ms), c.position) << c.ms;
    EXPECT_EQ(DoubleClickOfPosition(c.position), c.written) << c.ms;
  }
  const std::pair<int, int> wheel[] = {{0, 1}, {1, 1}, {3, 3}, {10, 10}, {11, 10}, {100, 10}};
  for (const auto& [value, position] : wheel) EXPECT_EQ(WheelPosition(value), position) << value;
}

TEST(SystemConversions, OnlyTheTwoKnownTriplesSayWhetherPrecisionIsOn) {
  EXPECT_EQ(PrecisionOf({6, 10, 1}), true);
  EXPECT_EQ(PrecisionOf({0, 0, 0}), false);
  // An unknown triple gives no value rather than false, even when only its last number differs
  // from a known one.
  for (const pointer::MouseAcceleration& other :
       {pointer::MouseAcceleration{6, 10, 2}, pointer::MouseAcceleration{0, 0, 1}, pointer::MouseAcceleration{4, 12, 1}}) {
    EXPECT_EQ(PrecisionOf(other), std::nullopt);
  }
  EXPECT_EQ(AccelerationFor(true), (pointer::MouseAcceleration{6, 10, 1}));
  EXPECT_EQ(AccelerationFor(false), (pointer::MouseAcceleration{0, 0, 0}));
}

}  // namespace
}  // namespace pages
