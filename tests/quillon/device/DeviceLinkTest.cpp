/*
 * Checks the layer that finds a device and exchanges 8-byte feature reports with it, using a fake
 * HID backend and a manual clock. FindDevice picks an interface by its identity and returns the
 * handle that the queries, writes and commits then need. A query is a set followed by a get and is
 * tried up to five times; a write or commit is a set alone. The recorded sets and sleeps let the
 * tests pin down both the bytes and the timing.
 */
#include "quillon/device/DeviceLink.h"

#include "tests/quillon/device/FakeHid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace device {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FakeBackend;

class DeviceLinkTest : public ::testing::Test {
protected:
  FakeBackend backend;
  sys::ManualClock clock;
  // Members are built in the order they are declared, so the backend and clock must stand before
  // the link that is constructed from them.
  DeviceLink link{backend, clock};
  IdentityRecord record;
};

TEST_F(DeviceLinkTest, FindsEachKindAndFillsTheRecordFromTheTable) {
  // The receiver is added first although the mouse is looked up first, so the match must come from
  // the identity and not from the position.
  backend.AddReceiver();
  backend.AddMouse();
  DeviceHandle mouse = link.FindDevice(record, DeviceKind::Mouse);
  ASSERT_TRUE(mouse.IsValid());
  EXPECT_EQ(mouse.Info().path, "/dev/hidraw-tx");
  EXPECT_EQ(record, kIdentityTable[0]);

  DeviceHandle receiver = link.FindDevice(record, DeviceKind::Receiver);
  ASSERT_TRUE(receiver.IsValid());
  EXPECT_EQ(receiver.Info().path, "/dev/hidraw-rx");
  EXPECT_EQ(record, kIdentityTable[1]);
  EXPECT_TRUE(clock.SleepsMs().empty());
}

TEST_F(DeviceLinkTest, OtherReleaseNumberIsNotFoundAndClearsTheRecord) {
  backend.Add("/dev/hidraw-new", 0x0B61, 0x0592);
  // Starts with a filled record to show that a failed search empties it. The release differs by
  // one from the known 0591, and the interface is rejected without being opened.
  record = kIdentityTable[1];
  EXPECT_FALSE(link.FindDevice(record, DeviceKind::Mouse).IsValid());
  EXPECT_TRUE(record.IsEmpty());
  EXPECT_TRUE(backend.opened.empty());
}

TEST_F(DeviceLinkTest, SkipsCollectionsWithoutFeatureReportsAndLastMatchWins) {
  backend.Add("/dev/hidraw0", 0x0B61, 0x0591, 9);
  backend.Add("/dev/hidraw1", 0x0B61, 0x0591, 0);
  backend.Add("/dev/hidraw2", 0x0B61, 0x0591, 9);
  backend.Add("/dev/hidraw3", 0x0B61, 0x0591, 0);
  // Two of the four entries qualify. Both are opened in listing order, and the handle of the later
  // one is kept.
  DeviceHandle handle = link.FindDevice(record, DeviceKind::Mouse);
  ASSERT_TRUE(handle.IsValid());
  EXPECT_EQ(handle.Info().path, "/dev/hidraw2");
  EXPECT_THAT(backend.opened, ElementsAre("/dev/hidraw0", "/dev/hidraw2"));
}

TEST_F(DeviceLinkTest, InterfaceThatCannotBeOpenedIsSkippedAndReported) {
  backend.AddMouse("/dev/hidraw0");
  backend.Add("/dev/hidraw1", 0x0B61, 0x0591, 9, /*openable=*/false);
  FindReport report;
  // The later match cannot be opened, so the earlier handle survives and the failure goes into the
  // optional report.
  DeviceHandle handle = link.FindDevice(record, DeviceKind::Mouse, &report);
  EXPECT_EQ(handle.Info().path, "/dev/hidraw0");
  ASSERT_EQ(report.openFailures.size(), 1u);
  EXPECT_EQ(report.openFailures[0].error, hid::OpenError::PermissionDenied);
}

// Each call has its own failure value: false, 0xFFFF for a word, and -1 for battery and profile.
TEST_F(DeviceLinkTest, InvalidHandleFailsAtOnceWithoutIoOrWaits) {
  DeviceHandle none;
  EXPECT_FALSE(link.QueryFeature(none, true, kCmdReadWord, 0));
  EXPECT_EQ(link.ReadWord(none, true, 3), 0xFFFF);
  EXPECT_FALSE(link.WriteWord(none, 3, 1));
  EXPECT_EQ(link.QueryBattery(none, true), -1);
  EXPECT_EQ(link.QueryProfile(none), -1);
  EXPECT_FALSE(link.SendFullCommit(none));
  EXPECT_FALSE(link.SendPlainCommit(none));
  EXPECT_TRUE(clock.SleepsMs().empty());
}

class OpenDeviceTest : public DeviceLinkTest {
protected:
  // Finding a device does not sleep, so the waits a test sees afterwards are its own. The store is
  // shared with the fake, so words and faults can be changed after the handle is open.
  void SetUp() override {
    store = backend.AddMouse();
    handle = link.FindDevice(record, DeviceKind::Mouse);
    ASSERT_TRUE(handle.IsValid());
  }
  std::shared_ptr<testing::FakeStore> store;
  DeviceHandle handle;
};

TEST_F(OpenDeviceTest, ReadWordIsOneQueryWithTwoFiveMillisecondWaits) {
  store->words[7] = 0xBEEF;
  EXPECT_EQ(link.ReadWord(handle, true, 7), 0xBEEF);
  EXPECT_THAT(store->sets, ElementsAre(Report{1, 3, 7, 0, 0, 0, 0, 0}));
  EXPECT_THAT(clock.SleepsMs(), ElementsAre(5, 5));
}

TEST_F(OpenDeviceTest, WrongEchoIsAskedFiveTimesThenReadsAllOnes) {
  // More wrong echoes than there are attempts: five tries of two waits each give the ten 5 ms
  // sleeps below.
  store->words[7] = 0x1234;
  store->wrongEchoes = 100;
  EXPECT_EQ(link.ReadWord(handle, true, 7), 0xFFFF);
  EXPECT_EQ(store->sets.size(), 5u);
  // No extra wait after a wrong echo: the next attempt follows at once.
  EXPECT_THAT(clock.SleepsMs(), ElementsAreArray(std::vector<std::int64_t>(10, 5)));
}

TEST_F(OpenDeviceTest, WrongEchoOnTheFourthAttemptStillSucceedsOnTheFifth) {
  store->words[7] = 0x1234;
  store->wrongEchoes = 4;
  EXPECT_EQ(link.ReadWord(handle, true, 7), 0x1234);
  EXPECT_EQ(store->sets.size(), 5u);
}

TEST_F(OpenDeviceTest, UncheckedReplyIsAcceptedWhateverItsEcho) {
  store->words[40] = 0x4242;
  // One wrong echo would force a second attempt if the reply were checked; a single recorded set
  // proves it was not.
  store->wrongEchoes = 1;
  EXPECT_EQ(link.ReadWord(handle, false, 40), 0x4242);
  EXPECT_EQ(store->sets.size(), 1u);
}

TEST_F(OpenDeviceTest, TransportFailuresEachWaitFiveMilliseconds) {
  int setsToFail = 2;
  // The counter goes 2, 1, 0, so the first two sets are refused and later ones pass. A refused set
  // skips its get and costs one wait instead of two.
  store->rejectSet = [&](const Report&) { return setsToFail-- > 0; };
  store->failGets = 1;
  EXPECT_EQ(link.QueryBattery(handle, true), 5);
  // set fails, set fails, set ok + get fails, set ok + get ok.
  EXPECT_THAT(clock.SleepsMs(), ElementsAre(5, 5, 5, 5, 5, 5));
}

TEST_F(OpenDeviceTest, BatteryAndProfileAnswerTheLowByte) {
  store->battery = 3;
  store->profile = 2;
  EXPECT_EQ(link.QueryBattery(handle, true), 3);
  EXPECT_EQ(link.QueryProfile(handle), 2);
  EXPECT_EQ(store->sets.back(), (Report{1, 0x14, 0xC5, 0, 0, 0, 0, 0}));
}

TEST_F(OpenDeviceTest, WriteWordSendsHighByteFirstAndWaitsThirtyMilliseconds) {
  EXPECT_TRUE(link.WriteWord(handle, 40, 0x1234));
  // Word 40 is 0x28 in the third byte, and 0x1234 follows as 0x12, 0x34.
  EXPECT_THAT(store->sets, ElementsAre(Report{1, 4, 0x28, 0x12, 0x34, 0, 0, 0}));
  EXPECT_THAT(clock.SleepsMs(), ElementsAre(30));
  EXPECT_EQ(store->words[40], 0x1234);
}

TEST_F(OpenDeviceTest, CommitThatFailsFiveTimesTakesOneHundredFiftyMilliseconds) {
  store->rejectSet = [](const Report&) { return true; };
  EXPECT_FALSE(link.SendPlainCommit(handle));
  EXPECT_EQ(store->sets.size(), 5u);
  // Failed commits wait as long as successful ones: 5 * 30 ms = 150 ms.
  EXPECT_EQ(clock.TotalSleptMs(), 150);
}

TEST_F(OpenDeviceTest, CommitsCarryTheirFixedReports) {
  EXPECT_TRUE(link.SendFullCommit(handle));
  EXPECT_TRUE(link.SendPlainCommit(handle));
  EXPECT_THAT(store->sets, ElementsAre(Report{1, 5, kCommitGuard[0], kCommitGuard[1], kCommitGuard[2], 0, 0, 0},
                                       Report{1, 0x66, 0, 0, 0, 0, 0, 0}));
  EXPECT_THAT(clock.SleepsMs(), ElementsAre(30, 30));
}

TEST_F(OpenDeviceTest, TraceDumpsEveryReportInHex) {
  std::ostringstream trace;
  link.SetTrace(&trace);
  store->words[1] = 0xABCD;
  (void)link.ReadWord(handle, true, 1);
  // The reply brings the word high byte first, AB CD, and then 03, the command byte of the
  // request, which serves as the echo.
  EXPECT_EQ(trace.str(), "hid set 01 03 01 00 00 00 00 00\nhid get AB CD 03 00 00 00 00 00\n");
}

}  // namespace
}  // namespace device
