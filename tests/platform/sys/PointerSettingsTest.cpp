#include "platform/sys/PointerSettings.h"

#include <gtest/gtest.h>

#include "platform/sys/RecordingPointerDevice.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace {

// The registry keys under HKEY_CURRENT_USER as other programs know them, written out here.
constexpr std::string_view kMouseKey = "Control Panel\\Mouse";
// The wheel values live under this key, while speed, acceleration, double click and button swap
// are under the Mouse key. A value read from the wrong key looks exactly like one that was never
// stored.
constexpr std::string_view kDesktopKey = "Control Panel\\Desktop";
using sys::kSendChange;
using sys::kUpdateStored;
using sys::MouseAcceleration;
using sys::PointerSettings;
using sys::RecordingPointerDevice;
using sys::RegistryRoot;
using sys::RegistryStore;
using testing_files::TempDir;

using Calls = std::vector<std::string>;

class PointerSettingsTest : public ::testing::Test {
protected:
  // Asks the store directly, past PointerSettings, so a test sees what was written and not what
  // the settings object remembers.
  std::optional<std::string> Stored(std::string_view key, std::string_view name) {
    return store.ReadValue(RegistryRoot::kCurrentUser, key, name);
  }

  // Declared first because the store's path is built from it. Members are destroyed in reverse
  // order, so the folder also outlives the store.
  TempDir dir;
  RegistryStore store{dir / "registry"};
  RecordingPointerDevice device;
};

TEST_F(PointerSettingsTest, StartsFromDefaultsOrTheStoredValues) {
  // Nothing has been written yet, so each getter has to fall back to its default.
  PointerSettings fresh(store, device);
  EXPECT_EQ(fresh.Speed(), 10);
  EXPECT_EQ(fresh.Acceleration(), (MouseAcceleration{6, 10, 1}));
  EXPECT_EQ(fresh.DoubleClickTime(), 500);
  EXPECT_EQ(fresh.WheelScrollLines(), 3);
  EXPECT_EQ(fresh.WheelScrollChars(), 3);
  EXPECT_FALSE(fresh.ButtonsSwapped());

  // The ASSERT inside returns from the lambda only; a failed write marks the test as failed, but
  // the lines after the call still run.
  const auto put = [&](std::string_view key, std::string_view name, std::string_view value) {
    ASSERT_TRUE(store.WriteValue(RegistryRoot::kCurrentUser, key, name, value));
  };
  put(kMouseKey, "MouseSensitivity", "16");
  // One acceleration is spread over three values: the two thresholds come first in
  // MouseAcceleration and MouseSpeed last, so 4, 9 and 2 read back as {4, 9, 2}.
  put(kMouseKey, "MouseSpeed", "2");
  put(kMouseKey, "MouseThreshold1", "4");
  put(kMouseKey, "MouseThreshold2", "9");
  put(kMouseKey, "DoubleClickSpeed", "abc");  // unreadable: default stays
  put(kMouseKey, "SwapMouseButtons", "1");
  put(kDesktopKey, "WheelScrollLines", "-1");
  put(kDesktopKey, "WheelScrollChars", "7");
  // Built only after the writes, since the stored values are taken in by the constructor.
  PointerSettings stored(store, device);
  EXPECT_EQ(stored.Speed(), 16);
  EXPECT_EQ(stored.Acceleration(), (MouseAcceleration{4, 9, 2}));
  EXPECT_EQ(stored.DoubleClickTime(), 500);
  EXPECT_TRUE(stored.ButtonsSwapped());
  EXPECT_EQ(stored.WheelScrollLines(), sys::kWheelPage);
  EXPECT_EQ(stored.WheelScrollChars(), 7);
  EXPECT_TRUE(device.calls.empty());  // reading the store changes nothing live
}

TEST_F(PointerSettingsTest, FlagsDecideWhatIsStoredAndAnnounced) {
  PointerSettings settings(store, device);
  // With no flags the change still goes live, but it is neither stored nor announced.
  ASSERT_TRUE(settings.SetSpeed(4, 0));
  ASSERT_TRUE(settings.SetAcceleration({0, 0, 0}, kSendChange));
  ASSERT_TRUE(settings.SetButtonsSwapped(true, kUpdateStored | kSendChange));
  ASSERT_TRUE(settings.SetWheelScrollLines(-1, kUpdateStored));
  ASSERT_TRUE(settings.SetDoubleClickTime(0, kUpdateStored));
  // A motion call carries speed and acceleration together, so the second one repeats speed 4. The
  // announcement follows the live change, and only where kSendChange was given: speed has none.
  // Wheel lines and double click leave no entry here.
  EXPECT_EQ(device.calls,
            (Calls{"motion 4 6,10,1", "motion 4 0,0,0", "changed acceleration", "swap on", "changed swap"}));
  EXPECT_EQ(settings.Speed(), 4);
  EXPECT_EQ(settings.DoubleClickTime(), 500);  // 0 asks for the default
  EXPECT_EQ(device.doubleClickMs, 500);        // and our own windows take it at once
  // Neither the speed nor the first acceleration was set with kUpdateStored, so both values must
  // be absent, not stored as defaults.
  EXPECT_EQ(Stored(kMouseKey, "MouseSensitivity"), std::nullopt);
  EXPECT_EQ(Stored(kMouseKey, "MouseSpeed"), std::nullopt);
  EXPECT_EQ(Stored(kMouseKey, "SwapMouseButtons"), "1");
  EXPECT_EQ(Stored(kDesktopKey, "WheelScrollLines"), "-1");
  // The store gets the 500 that the request for the default led to, not the 0 that was passed.
  EXPECT_EQ(Stored(kMouseKey, "DoubleClickSpeed"), "500");

  // Storing the acceleration must not carry the unsaved speed along: this object runs at 4, yet
  // the next one starts at 10.
  ASSERT_TRUE(settings.SetAcceleration({4, 9, 2}, kUpdateStored));
  PointerSettings nextSession(store, device);
  EXPECT_EQ(nextSession.Speed(), 10);  // the speed was never stored
  EXPECT_EQ(nextSession.Acceleration(), (MouseAcceleration{4, 9, 2}));
  EXPECT_EQ(nextSession.WheelScrollLines(), -1);
}

// The refused calls pass kUpdateStored, so a check made after the write would leave a store file
// behind.
TEST_F(PointerSettingsTest, OutOfRangeValuesAreRefusedAndChangeNothing) {
  PointerSettings settings(store, device);
  EXPECT_FALSE(settings.SetSpeed(0, kUpdateStored));
  EXPECT_FALSE(settings.SetSpeed(21, kUpdateStored));
  // The third number may be 2, as above, but not 3; a negative threshold is refused too.
  EXPECT_FALSE(settings.SetAcceleration({6, 10, 3}, kUpdateStored));
  EXPECT_FALSE(settings.SetAcceleration({-1, 10, 1}, kUpdateStored));
  EXPECT_FALSE(settings.SetDoubleClickTime(-1, kUpdateStored));
  // -1 is the page-wise value for lines, so the first refused one is -2. Characters have no such
  // value and already refuse -1.
  EXPECT_FALSE(settings.SetWheelScrollLines(-2, kUpdateStored));
  EXPECT_FALSE(settings.SetWheelScrollChars(-1, kUpdateStored));
  EXPECT_TRUE(device.calls.empty());
  EXPECT_FALSE(std::filesystem::exists(store.File()));
  EXPECT_EQ(settings.Speed(), 10);

  // Too long a time is cut to the limit and accepted: 9000 becomes 5000, both in the getter and on
  // the device. Only a negative time is refused.
  ASSERT_TRUE(settings.SetDoubleClickTime(9000, 0));
  EXPECT_EQ(settings.DoubleClickTime(), 5000);
  EXPECT_EQ(device.doubleClickMs, 5000);
}

}  // namespace
