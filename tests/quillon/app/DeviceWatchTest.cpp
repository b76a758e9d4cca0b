// The device watch without a window: fake devices that fail the test on any exchange the watch
// should not make (a device that is away, or one it has not held), and a sink that keeps what
// the window would be told, in order.

#include "quillon/app/DeviceWatch.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/Clock.h"

namespace {

using app::DeviceWatch;
using device::DeviceKind;
using Lines = std::vector<std::string>;

const char* Name(DeviceKind kind) { return kind == DeviceKind::Mouse ? "mouse" : "receiver"; }

// A marked image, so the validity test keeps it, with `word` showing which device it came from.
constexpr int kSampleWord = 20;
device::Image MarkedImage(DeviceKind kind, std::uint16_t word) {
  device::Image image{};
  if (kind == DeviceKind::Mouse) {
    image[device::kTxMarkerWord] = device::kTxMarker;
  } else {
    image[device::kRxMarkerWord] = device::kRxMarker;
  }
  image[kSampleWord] = word;
  return image;
}

struct FakeDevice {
  bool plugged = false;
  bool heldElsewhere = false;  // another program holds it
  int profile = 1;
  int battery = 5;
  std::uint16_t word = 0;
};

class FakeDevices final : public app::WatchDevices {
public:
  FakeDevice& operator[](DeviceKind kind) { return devices_[Index(kind)]; }
  int Finds() const { return finds_; }

  bool Find(DeviceKind kind, device::FindReport&) override {
    ++finds_;
    found_[Index(kind)] = devices_[Index(kind)].plugged;
    return found_[Index(kind)];
  }
  bool Hold(DeviceKind kind, int) override {
    if (!found_[Index(kind)]) ADD_FAILURE() << "held the " << Name(kind) << " the rescan did not find";
    if (devices_[Index(kind)].heldElsewhere) return false;
    held_[Index(kind)] = true;
    return true;
  }
  void Release(DeviceKind kind) override {
    if (!held_[Index(kind)]) ADD_FAILURE() << "let go of the " << Name(kind) << " it did not hold";
    held_[Index(kind)] = false;
  }
  int QueryProfile(DeviceKind kind) override { return Exchange(kind, "profile query").profile; }
  int QueryBattery(DeviceKind kind) override { return Exchange(kind, "battery query").battery; }
  void ReadImageWords(DeviceKind kind, device::Image& image) override {
    image = MarkedImage(kind, Exchange(kind, "image read").word);
  }

private:
  static size_t Index(DeviceKind kind) { return kind == DeviceKind::Mouse ? 0 : 1; }
  // Every exchange goes to a device that is there and held against other programs.
  const FakeDevice& Exchange(DeviceKind kind, const char* what) {
    const FakeDevice& device = devices_[Index(kind)];
    if (!device.plugged || !held_[Index(kind)]) {
      ADD_FAILURE() << what << " of the " << Name(kind) << (device.plugged ? " without holding it" : " while away");
    }
    return device;
  }

  std::array<FakeDevice, 2> devices_;
  std::array<bool, 2> found_{};
  std::array<bool, 2> held_{};
  int finds_ = 0;
};

// What the window is told, one line each.
class Recorder final : public app::WatchSink {
public:
  Lines TakeLines() { return std::exchange(lines_, {}); }

  void PermissionProblem(const std::string& text) override { Add("permission " + text); }
  void Presence(DeviceKind kind, bool present) override {
    Add(std::string(Name(kind)) + (present ? " present" : " away"));
  }
  void ImageRead(DeviceKind kind, const device::Image& image) override {
    Add(std::string(Name(kind)) + " image " + std::to_string(image[kSampleWord]));
  }
  void ReceiverProfile(int profile) override { Add("receiver profile " + std::to_string(profile)); }
  void SetUpDone(DeviceKind kind, int battery) override {
    Add(std::string(Name(kind)) + " set up, battery " + std::to_string(battery));
  }
  void NoDevices() override { Add("no devices"); }
  void BatteryChanged(DeviceKind kind, int level) override {
    Add(std::string(Name(kind)) + " battery " + std::to_string(level));
  }
  void BatteryPolled(bool anyDevice) override { Add(anyDevice ? "battery polled" : "battery polled, no device"); }
  void ProfileSwitched(DeviceKind kind, int profile) override {
    Add(std::string(Name(kind)) + " switched to " + std::to_string(profile));
  }

private:
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  Lines lines_;
};

class DeviceWatchTest : public ::testing::Test {
protected:
  // Plugs the devices as given and lets a rescan find them; the lines it gave are dropped.
  void Arrive(bool mouse, bool receiver) {
    devices_[DeviceKind::Mouse].plugged = mouse;
    devices_[DeviceKind::Receiver].plugged = receiver;
    EXPECT_FALSE(watch_.Rescan());
    (void)sink_.TakeLines();  // the arrival itself is the rescan test's
  }

  sys::ManualClock clock_;
  FakeDevices devices_;
  Recorder sink_;
  DeviceWatch watch_{devices_, sink_, clock_};
};

TEST_F(DeviceWatchTest, ARescanReadsTheDevicesThatCame) {
  struct Case {
    const char* name;
    FakeDevice mouse, receiver;
    bool again;  // another rescan is asked for
    Lines told;
  };
  const Case cases[] = {
      {"both",
       {true, false, 1, 5, 11},
       {true, false, 2, 3, 22},
       false,
       {"mouse image 11", "mouse present", "mouse set up, battery 5", "receiver image 22", "receiver present"}},
      {"the receiver alone leads, with its profile",
       {},
       {true, false, 2, 3, 22},
       false,
       {"mouse away", "receiver profile 2", "receiver image 22", "receiver present", "receiver set up, battery 3"}},
      {"a receiver profile past 2 names no page profile",
       {},
       {true, false, 4, 3, 22},
       false,
       {"mouse away", "receiver image 22", "receiver present", "receiver set up, battery 3"}},
      {"none", {}, {}, false, {"mouse away", "receiver away", "no devices"}},
      {"the mouse held by another program", {true, true, 1, 5, 11}, {}, true, {"receiver away", "no devices"}},
      {"the receiver held, the mouse read",
       {true, false, 1, 5, 11},
       {true, true, 2, 3, 22},
       true,
       {"mouse image 11", "mouse present", "mouse set up, battery 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDevices devices;
    devices[DeviceKind::Mouse] = c.mouse;
    devices[DeviceKind::Receiver] = c.receiver;
    Recorder sink;
    DeviceWatch watch(devices, sink, clock_);
    EXPECT_EQ(watch.Rescan(), c.again);
    EXPECT_EQ(sink.TakeLines(), c.told);
    EXPECT_EQ(watch.Present(DeviceKind::Mouse), c.mouse.plugged && !c.mouse.heldElsewhere);
    EXPECT_EQ(watch.Present(DeviceKind::Receiver), c.receiver.plugged && !c.receiver.heldElsewhere);
  }
}

TEST_F(DeviceWatchTest, ADeviceIsReadOnceWhenItComesAndLetGoWhenItGoes) {
  Arrive(true, true);

  // Still there: nothing is read or told again.
  EXPECT_FALSE(watch_.Rescan());
  EXPECT_EQ(sink_.TakeLines(), Lines{});

  devices_[DeviceKind::Mouse].plugged = false;
  EXPECT_FALSE(watch_.Rescan());
  EXPECT_EQ(sink_.TakeLines(), Lines{"mouse away"});
  EXPECT_FALSE(watch_.Present(DeviceKind::Mouse));

  // Back again: read afresh.
  devices_[DeviceKind::Mouse] = {true, false, 2, 0, 33};
  EXPECT_FALSE(watch_.Rescan());
  EXPECT_EQ(sink_.TakeLines(), (Lines{"mouse image 33", "mouse present", "mouse set up, battery 0"}));
}

TEST_F(DeviceWatchTest, ANotificationOrTheWindowClosingCutsTheQuietWaitShort) {
  for (bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "closing" : "notification");
    FakeDevices devices;
    devices[DeviceKind::Mouse].plugged = true;
    Recorder sink;
    DeviceWatch watch(devices, sink, clock_);
    clock_.SetSleepHook([&](sys::Duration) { closing ? watch.Stop() : watch.DeviceChanged(); });
    EXPECT_FALSE(watch.Rescan());
    clock_.SetSleepHook(nullptr);
    EXPECT_EQ(devices.Finds(), 0);  // the devices are not looked at
    EXPECT_EQ(sink.TakeLines(), Lines{});
  }
}

TEST_F(DeviceWatchTest, ABatteryPollReportsALevelOnlyWhenItChanges) {
  Arrive(true, true);
  // The mouse leads; its level at the set-up was 5.
  for (int level : {5, 4, 4, 0}) {
    devices_[DeviceKind::Mouse].battery = level;
    watch_.BatteryPoll();
  }
  EXPECT_EQ(sink_.TakeLines(), (Lines{"battery polled", "mouse battery 4", "battery polled", "battery polled",
                                      "mouse battery 0", "battery polled"}));

  // Without the mouse the receiver is asked; its level was never taken, so its first answer counts.
  devices_[DeviceKind::Mouse].plugged = false;
  devices_[DeviceKind::Receiver].battery = 3;
  EXPECT_FALSE(watch_.Rescan());
  (void)sink_.TakeLines();
  watch_.BatteryPoll();
  EXPECT_EQ(sink_.TakeLines(), (Lines{"receiver battery 3", "battery polled"}));

  devices_[DeviceKind::Receiver].plugged = false;
  EXPECT_FALSE(watch_.Rescan());
  (void)sink_.TakeLines();
  watch_.BatteryPoll();
  EXPECT_EQ(sink_.TakeLines(), Lines{"battery polled, no device"});
}

TEST_F(DeviceWatchTest, APollSkipsADeviceAnotherProgramHolds) {
  Arrive(true, false);
  devices_[DeviceKind::Mouse].heldElsewhere = true;
  devices_[DeviceKind::Mouse].battery = 2;
  devices_[DeviceKind::Mouse].profile = 2;
  // The fake fails any query made without the device held.
  watch_.BatteryPoll();
  watch_.ProfilePoll();
  watch_.ProfilePoll();
  EXPECT_EQ(sink_.TakeLines(), Lines{"battery polled"});
}

TEST_F(DeviceWatchTest, AProfileSeenOnTwoPollsInARowSwitchesThePages) {
  constexpr int kHeld = -100;  // another program holds the device for this poll
  struct Case {
    const char* name;
    bool mouse;                // else only the receiver is there
    std::vector<int> answers;  // the leading device's profile at each poll; it started on 1
    Lines told;
  };
  const Case cases[] = {
      {"mouse", true, {2, 2, 2}, {"mouse switched to 2"}},
      {"receiver", false, {2, 2}, {"receiver switched to 2"}},
      {"a flicker", true, {2, 1, 2, 1}, {}},
      {"back again", true, {2, 2, 1, 1}, {"mouse switched to 2", "mouse switched to 1"}},
      {"a skipped poll breaks no run", true, {2, kHeld, 2}, {"mouse switched to 2"}},
      {"past 2", true, {3, 3, 3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDevices devices;
    Recorder sink;
    DeviceWatch watch(devices, sink, clock_);
    devices[DeviceKind::Mouse].plugged = c.mouse;
    devices[DeviceKind::Receiver] = {true, false, 1, 5, 0};
    EXPECT_FALSE(watch.Rescan());
    (void)sink.TakeLines();
    FakeDevice& leader = devices[c.mouse ? DeviceKind::Mouse : DeviceKind::Receiver];
    for (int answer : c.answers) {
      leader.heldElsewhere = answer == kHeld;
      if (answer != kHeld) leader.profile = answer;
      watch.ProfilePoll();
    }
    EXPECT_EQ(sink.TakeLines(), c.told);
  }
}

}  // namespace
