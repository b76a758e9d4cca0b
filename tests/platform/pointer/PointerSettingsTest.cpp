/*
 * Checks how pointer settings travel between the program's own registry store, the live device
 * and, in the later tests, a desktop's store. A test builds PointerSettings over an empty
 * temporary store and a recording device, calls setters with flags, then compares the getters, the
 * device's log and the stored text. A second PointerSettings over the same store plays the next
 * session, because it can know only what was stored. FakeDesktopStore plays the desktop and
 * refuses some values, which shows what must stay in the program's own store.
 */
#include "platform/pointer/PointerSettings.h"

#include <gtest/gtest.h>

#include "platform/pointer/DesktopPointerStore.h"
#include "platform/pointer/RecordingPointerDevice.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace {

// The registry keys under HKEY_CURRENT_USER as other programs know them, written out here.
constexpr std::string_view kMouseKey = "Control Panel\\Mouse";
constexpr std::string_view kDesktopKey = "Control Panel\\Desktop";
using pointer::kSendChange;
using pointer::kUpdateStored;
using pointer::MouseAcceleration;
using pointer::PointerSettings;
using pointer::RecordingPointerDevice;
using sys::RegistryRoot;
using sys::RegistryStore;
using testing_files::TempDir;

using Calls = std::vector<std::string>;

class PointerSettingsTest : public ::testing::Test {
protected:
  // Gives nullopt for a value that was never written, so a test can tell "not stored" from "stored
  // with the default".
  std::optional<std::string> Stored(std::string_view key, std::string_view name) {
    return store.ReadValue(RegistryRoot::kCurrentUser, key, name);
  }

  // Must stay above `store`, whose path is built from it. Members are destroyed in reverse order,
  // so the folder goes only after the store and the device.
  TempDir dir;
  RegistryStore store{dir / "registry"};
  RecordingPointerDevice device;
};

TEST_F(PointerSettingsTest, StartsFromDefaultsOrTheStoredValues) {
  PointerSettings fresh(store, device);
  EXPECT_EQ(fresh.Speed(), 10);
  // The order is first threshold, second threshold, speed: the texts "4", "9" and "2" put below
  // come back as {4, 9, 2}. The extra parentheses keep the macro from splitting its arguments at
  // the commas inside the braces.
  EXPECT_EQ(fresh.Acceleration(), (MouseAcceleration{6, 10, 1}));
  EXPECT_EQ(fresh.DoubleClickTime(), 500);
  EXPECT_EQ(fresh.WheelScrollLines(), 3);
  EXPECT_EQ(fresh.WheelScrollChars(), 3);
  EXPECT_FALSE(fresh.ButtonsSwapped());

  // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this lambda: the
  // test itself goes on.
  const auto put = [&](std::string_view key, std::string_view name, std::string_view value) {
    ASSERT_TRUE(store.WriteValue(RegistryRoot::kCurrentUser, key, name, value));
  };
  put(kMouseKey, "MouseSensitivity", "16");
  put(kMouseKey, "MouseSpeed", "2");
  put(kMouseKey, "MouseThreshold1", "4");
  put(kMouseKey, "MouseThreshold2", "9");
  put(kMouseKey, "DoubleClickSpeed", "abc");  // unreadable: default stays
  put(kMouseKey, "SwapMouseButtons", "1");
  put(kDesktopKey, "WheelScrollLines", "-1");
  put(kDesktopKey, "WheelScrollChars", "7");
  PointerSettings stored(store, device);
  EXPECT_EQ(stored.Speed(), 16);
  EXPECT_EQ(stored.Acceleration(), (MouseAcceleration{4, 9, 2}));
  EXPECT_EQ(stored.DoubleClickTime(), 500);
  EXPECT_TRUE(stored.ButtonsSwapped());
  EXPECT_EQ(stored.WheelScrollLines(), pointer::kWheelPage);
  EXPECT_EQ(stored.WheelScrollChars(), 7);
  EXPECT_TRUE(device.calls.empty());  // reading the store changes nothing live
}

TEST_F(PointerSettingsTest, FlagsDecideWhatIsStoredAndAnnounced) {
  PointerSettings settings(store, device);
  // Flags of 0 still change the live device and the getter; they leave out only the stored value
  // and the announcement.
  ASSERT_TRUE(settings.SetSpeed(4, 0));
  ASSERT_TRUE(settings.SetAcceleration({0, 0, 0}, kSendChange));
  ASSERT_TRUE(settings.SetButtonsSwapped(true, kUpdateStored | kSendChange));
  ASSERT_TRUE(settings.SetWheelScrollLines(-1, kUpdateStored));
  ASSERT_TRUE(settings.SetDoubleClickTime(0, kUpdateStored));
  // Speed and acceleration reach the device together, so setting the speed alone sends 4 with the
  // default 6,10,1, and the next call repeats the 4 with 0,0,0. A "changed" entry follows only the
  // two calls that passed kSendChange. Wheel lines and double-click time leave nothing in this
  // log.
  EXPECT_EQ(device.calls,
            (Calls{"motion 4 6,10,1", "motion 4 0,0,0", "changed acceleration", "swap on", "changed swap"}));
  EXPECT_EQ(settings.Speed(), 4);
  EXPECT_EQ(settings.DoubleClickTime(), 500);  // 0 asks for the default
  EXPECT_EQ(device.doubleClickMs, 500);        // and our own windows take it at once
  EXPECT_EQ(Stored(kMouseKey, "MouseSensitivity"), std::nullopt);
  // The acceleration was announced but not stored: kSendChange does not imply kUpdateStored.
  EXPECT_EQ(Stored(kMouseKey, "MouseSpeed"), std::nullopt);
  EXPECT_EQ(Stored(kMouseKey, "SwapMouseButtons"), "1");
  EXPECT_EQ(Stored(kDesktopKey, "WheelScrollLines"), "-1");
  // The default that was put in place is stored, not the 0 that was passed.
  EXPECT_EQ(Stored(kMouseKey, "DoubleClickSpeed"), "500");

  // The live speed is 4 at this point. Storing the acceleration must not store the speed along
  // with it, which the next session checks.
  ASSERT_TRUE(settings.SetAcceleration({4, 9, 2}, kUpdateStored));
  PointerSettings nextSession(store, device);
  EXPECT_EQ(nextSession.Speed(), 10);  // the speed was never stored
  EXPECT_EQ(nextSession.Acceleration(), (MouseAcceleration{4, 9, 2}));
  EXPECT_EQ(nextSession.WheelScrollLines(), -1);
}

TEST_F(PointerSettingsTest, OutOfRangeValuesAreRefusedAndChangeNothing) {
  PointerSettings settings(store, device);
  // The values lie just past an edge: other tests set a speed of 20, thresholds of 0 and an
  // acceleration speed of 2 with success.
  EXPECT_FALSE(settings.SetSpeed(0, kUpdateStored));
  EXPECT_FALSE(settings.SetSpeed(21, kUpdateStored));
  EXPECT_FALSE(settings.SetAcceleration({6, 10, 3}, kUpdateStored));
  EXPECT_FALSE(settings.SetAcceleration({-1, 10, 1}, kUpdateStored));
  EXPECT_FALSE(settings.SetDoubleClickTime(-1, kUpdateStored));
  // For lines -1 means page-wise and is accepted, so the refusals start at -2. Characters have no
  // such value and refuse -1 already.
  EXPECT_FALSE(settings.SetWheelScrollLines(-2, kUpdateStored));
  EXPECT_FALSE(settings.SetWheelScrollChars(-1, kUpdateStored));
  EXPECT_TRUE(device.calls.empty());
  // The refused calls all asked for storing, so a write made before the range check would have
  // left a file here.
  EXPECT_FALSE(std::filesystem::exists(store.File()));
  EXPECT_EQ(settings.Speed(), 10);

  // A double-click time that is too long is cut to the limit instead of refused: 9000 becomes
  // 5000, for the getter and the device alike.
  ASSERT_TRUE(settings.SetDoubleClickTime(9000, 0));
  EXPECT_EQ(settings.DoubleClickTime(), 5000);
  EXPECT_EQ(device.doubleClickMs, 5000);
}

// A desktop's store that keeps what it is given and holds no wheel lines, or no page-wise
// scrolling, as its desktop does.
class FakeDesktopStore final : public pointer::DesktopPointerStore {
public:
  FakeDesktopStore(bool appliedBySession, bool holdsLines) : applied_(appliedBySession), holdsLines_(holdsLines) {}
  std::string_view Name() const override { return "Fake"; }
  bool CanHold(pointer::PointerSetting setting, int value) const override {
    if (setting == pointer::PointerSetting::kWheelScrollChars) return false;
    // With holdsLines_ set, 7 is accepted, while 0 and the page-wise -1 are refused.
    // PointerSettings has to ask about the value, not just the setting.
    if (setting == pointer::PointerSetting::kWheelScrollLines) return holdsLines_ && value > 0;
    return true;
  }
  bool AppliedBySession() const override { return applied_; }
  pointer::PointerValues Read() override { return held; }
  // Merges instead of replacing: a field that is not set in `v` leaves the held one alone, so
  // writing one setting does not wipe the others.
  bool Write(const pointer::PointerValues& v) override {
    ++writes;
    if (v.speed) held.speed = v.speed;
    if (v.accelerated) held.accelerated = v.accelerated;
    if (v.doubleClickMs) held.doubleClickMs = v.doubleClickMs;
    if (v.wheelLines) held.wheelLines = v.wheelLines;
    if (v.swapped) held.swapped = v.swapped;
    return true;
  }

  pointer::PointerValues held;
  // Counts calls, even those that bring nothing new; that is how a needless second write shows.
  int writes = 0;

private:
  bool applied_;
  bool holdsLines_;
};

TEST_F(PointerSettingsTest, ADesktopStoreGetsWhatItCanHoldAndOursKeepsEverything) {
  struct Case {
    const char* name;
    bool appliedBySession;
    bool holdsLines;
    Calls live;  // what still reaches the display
    // The desktop knows acceleration only as on or off, so {0, 0, 0} arrives as false. In the
    // first case wheelLines stays unset because CanHold refuses the 7.
    pointer::PointerValues held;
  };
  const Case cases[] = {
      // The session applies its store itself: the display gets nothing it would apply twice.
      {"applied by the session, no wheel lines",
       true,
       false,
       {},
       {.speed = 4, .accelerated = false, .doubleClickMs = 300, .swapped = true}},
      // The desktop reads its store when the session starts: the change also goes live.
      {"read at the session's start, wheel lines",
       false,
       true,
       {"motion 4 6,10,1", "motion 4 0,0,0", "swap on"},
       {.speed = 4, .accelerated = false, .doubleClickMs = 300, .wheelLines = 7, .swapped = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own folder, store and device, so nothing stored by the first can satisfy
    // the second.
    TempDir own;
    RegistryStore ours(own / "registry");
    RecordingPointerDevice live;
    // Declared before `settings`, which goes on using it through the pointer and so has to be
    // destroyed first.
    FakeDesktopStore desktop(c.appliedBySession, c.holdsLines);
    PointerSettings settings(ours, live, &desktop);
    EXPECT_EQ(desktop.writes, 0);  // nothing read or written at start
    ASSERT_TRUE(settings.SetSpeed(4, kUpdateStored));
    ASSERT_TRUE(settings.SetAcceleration({0, 0, 0}, kUpdateStored));
    ASSERT_TRUE(settings.SetDoubleClickTime(300, kUpdateStored));
    // Passed without kUpdateStored, yet `held` expects the swap: the desktop's store gets a change
    // whatever the flags say about ours.
    ASSERT_TRUE(settings.SetButtonsSwapped(true, 0));
    ASSERT_TRUE(settings.SetWheelScrollLines(7, kUpdateStored));
    ASSERT_TRUE(settings.SetWheelScrollChars(2, kUpdateStored));
    EXPECT_EQ(live.calls, c.live);
    EXPECT_EQ(live.doubleClickMs, 300);  // our own windows take it in any case
    EXPECT_EQ(desktop.held, c.held);
    EXPECT_EQ(settings.KeptOnlyHere(pointer::PointerSetting::kWheelScrollLines, 7), !c.holdsLines);
    EXPECT_TRUE(settings.KeptOnlyHere(pointer::PointerSetting::kWheelScrollChars, 2));
    // Our own store keeps every value, whatever the desktop holds.
    EXPECT_EQ(ours.ReadValue(RegistryRoot::kCurrentUser, kDesktopKey, "WheelScrollLines"), "7");
    EXPECT_EQ(ours.ReadValue(RegistryRoot::kCurrentUser, kMouseKey, "MouseSensitivity"), "4");
    // What the desktop holds already is not written to it again.
    const int writes = desktop.writes;
    // The same values again, counted from the total after the first round. One repeated write
    // would raise the counter.
    ASSERT_TRUE(settings.SetSpeed(4, kUpdateStored));
    ASSERT_TRUE(settings.SetAcceleration({0, 0, 0}, kUpdateStored));
    ASSERT_TRUE(settings.SetDoubleClickTime(300, kUpdateStored));
    ASSERT_TRUE(settings.SetButtonsSwapped(true, 0));
    ASSERT_TRUE(settings.SetWheelScrollLines(7, kUpdateStored));
    EXPECT_EQ(desktop.writes, writes);
  }
}

TEST_F(PointerSettingsTest, ReloadTakesWhatTheDesktopChangedAndKeepsOursWhereItAgrees) {
  FakeDesktopStore desktop(true, true);
  PointerSettings settings(store, device, &desktop);
  // With flags of 0 these reach the desktop but not our own file. The page-wise value is refused
  // by CanHold, so the desktop's wheelLines stays unset.
  ASSERT_TRUE(settings.SetAcceleration({4, 9, 2}, 0));
  ASSERT_TRUE(settings.SetWheelScrollLines(pointer::kWheelPage, 0));
  ASSERT_TRUE(settings.SetSpeed(6, 0));

  settings.Reload();  // the desktop holds what we wrote: ours stays whole
  // The desktop says only "on", and {4, 9, 2} is on as well, so the finer values survive instead
  // of falling back to the default.
  EXPECT_EQ(settings.Acceleration(), (MouseAcceleration{4, 9, 2}));
  EXPECT_EQ(settings.Speed(), 6);

  // The user changes the desktop's own panel.
  desktop.held.speed = 20;
  desktop.held.accelerated = false;
  // Beyond the limit on purpose: a value from the desktop is cut to 5000 just as one passed to the
  // setter is.
  desktop.held.doubleClickMs = 9000;
  desktop.held.wheelLines = 5;  // ours is page-wise, which it cannot hold: ours stays
  desktop.held.swapped = true;
  settings.Reload();
  EXPECT_EQ(settings.Speed(), 20);
  EXPECT_EQ(settings.Acceleration(), (MouseAcceleration{0, 0, 0}));
  EXPECT_EQ(settings.DoubleClickTime(), 5000);
  EXPECT_EQ(settings.WheelScrollLines(), pointer::kWheelPage);
  EXPECT_TRUE(settings.ButtonsSwapped());
  // The reload before this one replaced 4, 9, 2 with zeros, so nothing finer is left to keep and
  // "on" now gives the default.
  desktop.held.accelerated = true;
  settings.Reload();
  EXPECT_EQ(settings.Acceleration(), PointerSettings::kDefaultAcceleration);
  EXPECT_FALSE(std::filesystem::exists(store.File()));  // reloading stores nothing
}

}  // namespace
