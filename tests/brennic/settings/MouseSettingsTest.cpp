/*
 * Checks how a profile's mouse fields travel between a ProfileRecord, the string values stored
 * under the mouse and desktop registry keys, and the pointer settings in effect. Writing goes from
 * the record to the store, reading goes from the store to the record, and applying drives a
 * recording device whose calls are compared in order. The acceleration is kept as three stored
 * values that together stand for a row of a table, so many cases are about finding or clearing
 * such a row. Each test sets only the fields or stored values it is about and takes the rest from
 * a new profile.
 */
#include "brennic/settings/MouseSettings.h"

#include <cstring>
#include <memory>

#include "tests/brennic/settings/SettingsFixture.h"

namespace {

using brennic::MouseRegistryResult;
using brennic::ProfileRecord;
using Calls = std::vector<std::string>;

class MouseSettingsTest : public brennic_test::SettingsFixture {
protected:
  // The record starts as a new profile, and some tests lean on its defaults: the
  // "WheelScrollLines" of 3 expected further down is never set there.
  MouseSettingsTest() { brennic::NewProfile(profile, 0); }

  // Takes text and not numbers because the store holds strings. The three values belong together:
  // a row is recognised by all of them.
  void StoreAcceleration(const char* s, const char* t1, const char* t2) {
    Store(kMouseKeyPath, "MouseSpeed", s);
    Store(kMouseKeyPath, "MouseThreshold1", t1);
    Store(kMouseKeyPath, "MouseThreshold2", t2);
  }
  // Same order as StoreAcceleration takes them. A missing value shows as "?", so it fails as a
  // readable mismatch.
  std::vector<std::string> StoredAcceleration() const {
    return {Stored(kMouseKeyPath, "MouseSpeed").value_or("?"), Stored(kMouseKeyPath, "MouseThreshold1").value_or("?"),
            Stored(kMouseKeyPath, "MouseThreshold2").value_or("?")};
  }

  ProfileRecord profile{};
};

TEST_F(MouseSettingsTest, WriteStoresTheTableRowAndTheWheelLines) {
  struct Case {
    int acceleration, flag, wheelFlag, wheelSpeed;
    std::vector<std::string> row;
    const char* lines;
  };
  // Rows outside the table are brought to its ends: 25 is written like 19, and -3 gives the zeros
  // of row 0. With the flag at 0, row 5 is not looked up and zeros are written. A page flag of 1
  // stores -1 whatever the line count, while a flag of 2 with 4 lines stores 4.
  const Case cases[] = {
      {25, 1, 0, 3, {"2", "4", "5"}, "3"},  // beyond the table: the last row
      {19, 1, 1, 3, {"2", "4", "5"}, "-1"}, {15, 1, 0, 3, {"2", "4", "9"}, "3"},
      {10, 1, 0, 3, {"1", "4", "0"}, "3"},  {2, 1, 2, 4, {"1", "12", "0"}, "4"},  // only a page flag of 1 means a page
      {5, 0, 0, 3, {"0", "0", "0"}, "3"},                                         // acceleration off
      {-3, 1, 0, 7, {"0", "0", "0"}, "7"},
  };
  // The one record serves all cases, so each pass sets every field its expectations depend on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acceleration);
    profile.Acceleration = c.acceleration;
    profile.AccelerationFlag = c.flag;
    profile.ScrollWheelFlag = c.wheelFlag;
    profile.ScrollWheelSpeed = c.wheelSpeed;
    profile.DbleClickSpeed = 430;
    profile.MouseSpeed = 14;
    ASSERT_EQ(mouse.WriteMouseRegistry(profile), MouseRegistryResult::kOk);
    EXPECT_EQ(StoredAcceleration(), c.row);
    EXPECT_EQ(Stored(kDesktopKeyPath, "WheelScrollLines"), c.lines);
    EXPECT_EQ(Stored(kMouseKeyPath, "DoubleClickSpeed"), "430");
    EXPECT_EQ(Stored(kMouseKeyPath, "MouseSensitivity"), "14");
  }
}

TEST_F(MouseSettingsTest, WritesTheValuesOtherProgramsReadUnderTheUsersRoot) {
  profile.Acceleration = 19;
  profile.AccelerationFlag = 1;
  profile.DbleClickSpeed = 430;
  profile.MouseSpeed = 14;
  ASSERT_EQ(mouse.WriteMouseRegistry(profile), MouseRegistryResult::kOk);
  // Reads the store's file as text instead of asking the store, because the key paths and the
  // quoting are what other programs rely on.
  const std::string text = testing_files::ReadAll(dir / "registry");
  for (const char* line :
       {"[HKEY_CURRENT_USER\\Control Panel\\Mouse]", "\"DoubleClickSpeed\"=\"430\"", "\"MouseSensitivity\"=\"14\"",
        "\"MouseSpeed\"=\"2\"", "\"MouseThreshold1\"=\"4\"", "\"MouseThreshold2\"=\"5\"",
        "[HKEY_CURRENT_USER\\Control Panel\\Desktop]", "\"WheelScrollLines\"=\"3\""}) {
    // The added line end makes the value match to its last character: "MouseSpeed"="2" is not
    // found in a longer line.
    EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line;
  }
}

TEST_F(MouseSettingsTest, ReadFindsTheLastMatchingRowOrKeepsTheProfilesRow) {
  struct Case {
    const char *s, *t1, *t2;
    int before;
    int acceleration, flag;
  };
  // The flag follows from the row the profile ends up with, even when nothing matched: 1,6,10
  // keeps row 7 and gives flag 1, but keeps row 3 and gives flag 0.
  const Case cases[] = {
      {"1", "12", "0", 7, 2, 0}, {"2", "4", "9", 0, 15, 1},  // rows 11..15 match; the last wins
      {"2", "4", "4", 0, 19, 1}, {"0", "0", "0", 9, 0, 0},
      {"1", "6", "10", 7, 7, 1},  // the usual system default matches no row
      {"1", "6", "10", 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.s) + "," + c.t1 + "," + c.t2);
    StoreAcceleration(c.s, c.t1, c.t2);
    profile.Acceleration = c.before;
    // A value no read produces, so a flag left untouched would show.
    profile.AccelerationFlag = -5;
    ASSERT_EQ(mouse.ReadMouseRegistry(profile), MouseRegistryResult::kOk);
    EXPECT_EQ(profile.Acceleration, c.acceleration);
    EXPECT_EQ(profile.AccelerationFlag, c.flag);
  }
}

TEST_F(MouseSettingsTest, PageWiseWheelRoundTrips) {
  Store(kDesktopKeyPath, "WheelScrollLines", "-1");
  ASSERT_EQ(mouse.ReadMouseRegistry(profile), MouseRegistryResult::kOk);
  EXPECT_EQ(profile.ScrollWheelSpeed, 0);
  EXPECT_EQ(profile.ScrollWheelFlag, 1);
  // Replaces the stored -1, so that the -1 found after the write can only come from the profile's
  // page flag; its line count is 0 by now.
  Store(kDesktopKeyPath, "WheelScrollLines", "0");
  ASSERT_EQ(mouse.WriteMouseRegistry(profile), MouseRegistryResult::kOk);
  EXPECT_EQ(Stored(kDesktopKeyPath, "WheelScrollLines"), "-1");

  // A plain count has to clear the page flag again, or the next write would store -1 instead of 5.
  Store(kDesktopKeyPath, "WheelScrollLines", "5");
  ASSERT_EQ(mouse.ReadMouseRegistry(profile), MouseRegistryResult::kOk);
  EXPECT_EQ(profile.ScrollWheelSpeed, 5);
  EXPECT_EQ(profile.ScrollWheelFlag, 0);
}

TEST_F(MouseSettingsTest, MissingOrUnreadableValuesLeaveTheProfileAsItWas) {
  Store(kMouseKeyPath, "DoubleClickSpeed", "fast");
  // One of the three values is not enough to look for a row. Unlike a complete set that matches
  // nothing, it must leave the flag alone too.
  Store(kMouseKeyPath, "MouseSpeed", "2");  // thresholds missing
  Store(kDesktopKeyPath, "WheelScrollLines", "");
  profile.Acceleration = 12;
  profile.AccelerationFlag = 0;
  const auto before = std::make_unique<ProfileRecord>(profile);
  ASSERT_EQ(mouse.ReadMouseRegistry(profile), MouseRegistryResult::kOk);
  // Comparing the whole record also catches a change to a field this test does not name.
  EXPECT_EQ(std::memcmp(&profile, before.get(), sizeof profile), 0);
}

TEST_F(MouseSettingsTest, KeysThatCannotBeCreatedEndTheRoutine) {
  std::filesystem::create_directory(dir / "registry.lock");  // every change to the store fails
  // Reading needs the keys as well and tries to create a missing one, so it fails in the same way
  // as writing.
  ASSERT_EQ(mouse.ReadMouseRegistry(profile), MouseRegistryResult::kMouseKeyFailed);
  EXPECT_EQ(mouse.WriteMouseRegistry(profile), MouseRegistryResult::kMouseKeyFailed);

  std::filesystem::remove(dir / "registry.lock");
  Store(kMouseKeyPath, "DoubleClickSpeed", "700");  // the mouse key exists, the desktop key not
  // Storing the value may have left a lock file of this name, and a directory cannot be created in
  // its place.
  std::filesystem::remove(dir / "registry.lock");
  std::filesystem::create_directory(dir / "registry.lock");
  // The existing mouse key needs no change to the store and opens; the missing desktop key is the
  // first to fail.
  EXPECT_EQ(mouse.ReadMouseRegistry(profile), MouseRegistryResult::kDesktopKeyFailed);
  EXPECT_EQ(profile.DbleClickSpeed, 700);  // read before the failure
  EXPECT_EQ(mouse.WriteMouseRegistry(profile), MouseRegistryResult::kDesktopKeyFailed);
}

TEST_F(MouseSettingsTest, ApplyWithAccelerationOffClearsTheStoredAcceleration) {
  StoreAcceleration("1", "6", "10");
  profile.AccelerationFlag = 0;
  profile.Acceleration = 12;
  profile.MouseSpeed = 14;
  profile.DbleClickSpeed = 620;
  mouse.ApplyMouseSettings(profile);

  // The order matters: acceleration is sent first, at the old speed 10, and the speed 14 follows
  // as a motion call of its own.
  EXPECT_EQ(device.calls, (Calls{"swap off", "changed swap", "motion 10 0,0,0", "changed acceleration",
                                 "motion 14 0,0,0", "changed speed", "changed wheel-lines"}));
  EXPECT_EQ(broadcasts, (Calls{"105 WheelScrollLines"}));
  EXPECT_EQ(StoredAcceleration(), (std::vector<std::string>{"0", "0", "0"}));
  // Row 12 in the record becomes 0, in step with the zeros now stored.
  EXPECT_EQ(profile.Acceleration, 0);
  EXPECT_EQ(pointer.DoubleClickTime(), 620);
  EXPECT_EQ(pointer.WheelScrollLines(), 3);
  EXPECT_EQ(Stored(kMouseKeyPath, "MouseSensitivity"), std::nullopt);  // applied, not stored
  EXPECT_EQ(Stored(kMouseKeyPath, "DoubleClickSpeed"), std::nullopt);
}

TEST_F(MouseSettingsTest, ApplyWithAccelerationOnUsesTheStoredRow) {
  StoreAcceleration("2", "4", "9");
  profile.AccelerationFlag = 1;
  profile.Acceleration = 15;
  profile.Orientation = 1;
  profile.ScrollWheelFlag = 1;
  profile.MouseSpeed = 25;  // refused by the system: the speed stays as it was
  mouse.ApplyMouseSettings(profile);

  // The device gets the thresholds before the speed value, so the stored 2, 4, 9 appear as
  // "4,9,2". The refused speed 25 leaves no second motion call and no "changed speed".
  EXPECT_EQ(device.calls,
            (Calls{"swap on", "changed swap", "motion 10 4,9,2", "changed acceleration", "changed wheel-lines"}));
  EXPECT_EQ(StoredAcceleration(), (std::vector<std::string>{"2", "4", "9"}));
  EXPECT_EQ(profile.Acceleration, 15);
  EXPECT_TRUE(pointer.ButtonsSwapped());
  EXPECT_EQ(pointer.Speed(), 10);
  EXPECT_EQ(pointer.WheelScrollLines(), pointer::kWheelPage);
}

}  // namespace
