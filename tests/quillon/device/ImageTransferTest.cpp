#include "quillon/device/ImageTransfer.h"

#include "quillon/device/DeviceLock.h"
#include "tests/quillon/device/FakeHid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

namespace device {
namespace {

using ::testing::ElementsAre;
using testing::FakeBackend;
using testing::FakeStore;

// Records what the write paths and the reads ask of the window, in order.
struct RecordingWindow : PathView, ImageSteps {
  std::vector<std::string> log;
  std::vector<int> progress;
  bool busy = false;
  void ShowProgress(bool visible) override { log.push_back(visible ? "show" : "hide"); }
  void SetProgress(int percent) override {
    progress.push_back(percent);
    log.push_back(std::to_string(percent));
  }
  void SetBusy(bool b) override { busy = b; }
  void ShowWriteOutcome(bool success) override {
    if (onOutcome) onOutcome();
    log.push_back(success ? "success" : "failure");
  }
  std::function<void()> onOutcome;
  void ShowDeviceBusy() override { log.push_back("busy"); }
  void CollectTx(Image&) override { ADD_FAILURE() << "a read collects nothing"; }
  void FillFromTx(const Image&) override { log.push_back("fill tx"); }
  void CollectRx(Image&) override { ADD_FAILURE() << "a read collects nothing"; }
  void FillFromRx(const Image&) override { log.push_back("fill rx"); }
  void FillFromResetRx(const Image&) override { ADD_FAILURE() << "a read is no reset"; }
  void SystemToWindows() override { log.push_back("system"); }
  void SystemDefaults() override { log.push_back("system defaults"); }
  void ShowResetImage(DeviceKind kind, const Image&) override {
    log.push_back(kind == DeviceKind::Mouse ? "fill tx" : "fill reset rx");
  }
};

using Path = PathResult (*)(const PathDevices&, WriteSnapshot, PathView&);

class TransferTest : public ::testing::Test {
protected:
  void Plug(bool mouse, bool receiver) {
    if (mouse) txStore = backend.AddMouse();
    if (receiver) rxStore = backend.AddReceiver();
    IdentityRecord record;
    txHandle = link.FindDevice(record, DeviceKind::Mouse);
    rxHandle = link.FindDevice(record, DeviceKind::Receiver);
    if (txStore) txStore->words[63] = 0x6363;
  }
  // Runs a path as the window does: from a snapshot of the images, the pages collected (the
  // advanced page holds two texts), and the reconfigure flag; what it hands back is kept.
  PathResult Run(Path path) {
    WriteSnapshot snapshot{tx, rx, tx, rx, reconfigure};
    BuildRxImage(snapshot.collectedRx, "Receiver", "abcde");
    PathResult result = path({link, txHandle, rxHandle, txHandle.IsValid(), rxHandle.IsValid()}, snapshot, window);
    if (!result.busy) {
      tx = result.txImage;
      rx = result.rxImage;
      reconfigure = result.reconfigure;
    }
    return result;
  }
  static std::vector<int> Range(int first, int last) {
    std::vector<int> v(last - first + 1);
    std::iota(v.begin(), v.end(), first);
    return v;
  }

  FakeBackend backend;
  sys::ManualClock clock;
  DeviceLink link{backend, clock};
  std::shared_ptr<FakeStore> txStore, rxStore;
  DeviceHandle txHandle, rxHandle;
  Image tx = DefaultTxImage();
  Image rx{};
  bool reconfigure = false;
  RecordingWindow window;
  bool& busy = window.busy;
};

TEST_F(TransferTest, ReadTakesEveryWordAndDefaultsWhenTheMarkerIsMissing) {
  Plug(true, true);
  for (int i = 0; i < 64; ++i) txStore->words[i] = static_cast<std::uint16_t>(0x100 + i);
  txStore->words[10] = kTxMarker;
  EXPECT_FALSE(ReadImage(link, txHandle, DeviceKind::Mouse, tx, window));
  EXPECT_EQ(tx[0], 0x100);
  EXPECT_EQ(tx[63], 0x13F);
  // One query per word and no retries.
  EXPECT_EQ(txStore->sets.size(), 64u);
  EXPECT_EQ(clock.TotalSleptMs(), 64 * 10);

  txStore->words[10] = 0;
  EXPECT_TRUE(ReadImage(link, txHandle, DeviceKind::Mouse, tx, window));
  EXPECT_TRUE(std::equal(tx.begin(), tx.begin() + 63, DefaultTxImage().begin()));
  // The defaults replace words 0 to 62 only; word 63 keeps what was read, 0x100 + 63 = 0x13F.
  EXPECT_EQ(tx[63], 0x13F);

  // A word that cannot be read holds 0xFFFF and the read goes on; RX replies are not
  // echo-checked.
  rxStore->words[31] = kRxMarker;
  rxStore->words[40] = 0x4040;
  // Enough for one wrong echo on each of the 64 replies, so word 40 would not come through if the
  // echo mattered here.
  rxStore->wrongEchoes = 64;
  EXPECT_FALSE(ReadImage(link, rxHandle, DeviceKind::Receiver, rx, window));
  EXPECT_EQ(rx[40], 0x4040);
  EXPECT_THAT(window.log, ElementsAre("fill tx", "fill tx", "fill rx"));
}

TEST_F(TransferTest, TxWriteIsPacedAtFortyMillisecondsAndEndsWithMarkerAndCommit) {
  Plug(true, false);
  tx[10] = 0;
  WriteResult result = WriteTxImage(link, txHandle, tx, reconfigure, window);
  ASSERT_TRUE(result.ok());
  // Words 9 to 63 make 55, and the marker is written once more at the end.
  EXPECT_EQ(txStore->writtenWords.size(), 55u + 1);
  EXPECT_EQ(txStore->writtenWords.front(), 9);
  EXPECT_EQ(txStore->writtenWords.back(), 10);  // the marker, last
  EXPECT_EQ(txStore->words[10], kTxMarker);
  // The write puts the marker into the caller's image as well, not just into the device.
  EXPECT_EQ(tx[10], kTxMarker);
  EXPECT_EQ(txStore->plainCommits, 1);
  EXPECT_EQ(txStore->fullCommits, 0);
  EXPECT_THAT(window.progress, ElementsAre(25, 50));
  // 55 words at 30 + 10 ms, 55 read-back queries at 5 + 5 ms, marker and commit at 30 ms.
  EXPECT_EQ(clock.TotalSleptMs(), 55 * 40 + 55 * 10 + 30 + 30);
  // Words 0..8 are never written.
  EXPECT_EQ(txStore->words[5], 0);
}

TEST_F(TransferTest, RxWriteClearsTheMarkerFirstAndChecksOnlyWordsThirtyTwoToSixtyTwo) {
  Plug(false, true);
  BuildRxImage(rx, "Receiver", "abcde");
  // The image already carries the marker, yet the first report must send word 31 as 0: a write cut
  // short then leaves no valid marker on the receiver.
  rx[31] = kRxMarker;
  rx[63] = 0x6300;
  // Word 63 would fail any read-back, so the success below shows that it is written but not
  // checked.
  rxStore->readBackXor[63] = 0x0001;
  WriteResult result = WriteRxImage(link, rxHandle, rx, window);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(rxStore->writtenWords.front(), 31);
  EXPECT_EQ(rxStore->sets.front(), (Report{1, 4, 31, 0, 0, 0, 0, 0}));
  EXPECT_EQ(rxStore->sets.back(), (Report{1, 4, 0x1F, 0x5A, 0x4D, 0, 0, 0}));
  EXPECT_EQ(rxStore->fullCommits + rxStore->plainCommits, 0);
  // Words 31 to 63 are 33 writes at 30 ms, words 32 to 62 are 31 read-backs at 10 ms, and the
  // marker takes another 30 ms.
  EXPECT_EQ(clock.TotalSleptMs(), 33 * 30 + 31 * 10 + 30);
  EXPECT_THAT(window.progress, ElementsAre(75, 100));
}

TEST_F(TransferTest, ReadBackMismatchStopsTheWriteWithoutMarkerOrCommit) {
  Plug(true, false);
  // The default word 30, 0x1133, reads back as 0x1033 each time, so a retry cannot help.
  txStore->readBackXor[30] = 0x0100;
  reconfigure = true;
  WriteResult result = WriteTxImage(link, txHandle, tx, reconfigure, window);
  EXPECT_EQ(result.failure, WriteResult::Failure::ReadBack);
  EXPECT_EQ(result.word, 30);
  EXPECT_NE(txStore->words[10], kTxMarker);
  EXPECT_EQ(txStore->fullCommits + txStore->plainCommits, 0);
  // The flag survives a failed write, so a later commit can still be the full one.
  EXPECT_TRUE(reconfigure);
  // 25 is reported once the words are written and 50 only after the read-back, which fails here.
  EXPECT_THAT(window.progress, ElementsAre(25));
}

TEST_F(TransferTest, ApplyWithOnlyTheReceiver) {
  Plug(false, true);
  Run(&ApplyPath);
  EXPECT_THAT(window.log, ElementsAre("0", "show", "75", "100", "system", "100", "hide", "success"));
  EXPECT_EQ(rxStore->writtenWords, [] {
    auto v = Range(31, 63);
    v.push_back(31);
    return v;
  }());
  EXPECT_EQ(rxStore->words[31], kRxMarker);
  EXPECT_EQ(rxStore->words[48], 0x08F7);
  EXPECT_FALSE(busy);
}

// What a path hands back is what the window holds next: a written device's collected image with
// its marker, an absent device's image as the window held it (never the pages' values).
TEST_F(TransferTest, ApplyHandsBackTheWrittenImageOfAPresentDeviceAndTheHeldOneOfAnAbsentOne) {
  Plug(false, true);
  tx.fill(0x1234);
  WriteSnapshot snapshot{tx, rx, DefaultTxImage(), rx, false};
  BuildRxImage(snapshot.collectedRx, "Receiver", "abcde");
  const PathResult result =
      ApplyPath({link, txHandle, rxHandle, txHandle.IsValid(), rxHandle.IsValid()}, snapshot, window);
  ASSERT_TRUE(result.success());
  EXPECT_EQ(result.txImage, tx);
  Image written = snapshot.collectedRx;
  written[kRxMarkerWord] = kRxMarker;
  EXPECT_EQ(result.rxImage, written);
}

TEST_F(TransferTest, ApplyWithOnlyTheMouseSendsTheChosenCommitThenAPlainOne) {
  Plug(true, false);
  Run(&ApplyPath);
  EXPECT_THAT(window.progress, ElementsAre(0, 25, 50, 100));
  EXPECT_THAT(window.log.back(), "success");
  EXPECT_EQ(txStore->plainCommits, 2);
  EXPECT_EQ(txStore->fullCommits, 0);

  // After a report-rate click the write ends with the full commit, then Apply's plain one.
  reconfigure = true;
  Run(&ApplyPath);
  EXPECT_EQ(txStore->fullCommits, 1);
  EXPECT_EQ(txStore->plainCommits, 3);
  EXPECT_EQ(txStore->sets.back()[1], kCmdPlainCommit);
  EXPECT_FALSE(reconfigure);
}

TEST_F(TransferTest, ApplyWhoseMouseRejectsAWordLeavesTheRestUnwrittenAndSendsTheFullCommit) {
  Plug(true, true);
  txStore->rejectSet = [](const Report& r) { return r[1] == kCmdWriteWord && r[2] == 20; };
  reconfigure = true;
  PathResult result = Run(&ApplyPath);
  ASSERT_TRUE(result.tx);
  EXPECT_EQ(result.tx->failure, WriteResult::Failure::WordWrite);
  EXPECT_EQ(result.tx->word, 20);
  EXPECT_TRUE(result.rx && result.rx->ok());
  EXPECT_EQ(txStore->writtenWords, Range(9, 19));
  // Five attempts at word 20, then only the final full commit of Apply step 8.
  const std::size_t n = txStore->sets.size();
  ASSERT_GE(n, 6u);
  for (std::size_t i = n - 6; i < n - 1; ++i) EXPECT_EQ(txStore->sets[i][2], 20);
  EXPECT_EQ(txStore->sets.back()[1], kCmdFullCommit);
  EXPECT_EQ(txStore->fullCommits, 1);
  EXPECT_EQ(txStore->plainCommits, 0);
  EXPECT_EQ(window.log.back(), "failure");
  EXPECT_FALSE(reconfigure);
  EXPECT_FALSE(busy);
}

TEST_F(TransferTest, ApplyWithNoDeviceReportsFailureAndSendsNothing) {
  Plug(false, false);
  reconfigure = true;
  PathResult result = Run(&ApplyPath);
  EXPECT_FALSE(result.success());
  EXPECT_THAT(window.log, ElementsAre("0", "show", "100", "hide", "failure"));
  EXPECT_EQ(clock.TotalSleptMs(), 500);
}

TEST_F(TransferTest, OkWritesWithoutThePauseAndEndsWithAPlainCommit) {
  Plug(true, false);
  PathResult result = Run(&OkPath);
  EXPECT_TRUE(result.success());
  EXPECT_THAT(window.log, ElementsAre("5", "show", "25", "50", "system", "100", "hide", "success"));
  EXPECT_EQ(txStore->plainCommits, 2);
  EXPECT_EQ(clock.TotalSleptMs(), 55 * 40 + 55 * 10 + 30 + 30 + 30);
}

// Apply and OK both write word 10 as 0 with the data words, so a write cut short leaves a
// mouse whose image reads as invalid, and both keep the busy flag set while they run.
TEST_F(TransferTest, ApplyAndOkClearTheMarkerWordFirstAndAreBusyMeanwhile) {
  struct Case {
    const char* path;
    Path run;
    bool busyAfter;  // OK ends the window, so nothing clears it
  };
  const Case cases[] = {{"apply", &ApplyPath, false}, {"ok", &OkPath, true}};
  Plug(true, false);
  std::vector<bool> busyAtWrites;
  txStore->rejectSet = [&](const Report& r) {
    if (r[kRequestCommand] == kCmdWriteWord) busyAtWrites.push_back(busy);
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    txStore->sets.clear();
    busyAtWrites.clear();
    tx[kTxMarkerWord] = kTxMarker;  // as read from a mouse with a valid image
    ASSERT_TRUE(Run(c.run).success());
    std::vector<Report> markerWrites;
    for (const Report& r : txStore->sets) {
      if (r[kRequestCommand] == kCmdWriteWord && r[kRequestArgument] == kTxMarkerWord) markerWrites.push_back(r);
    }
    ASSERT_EQ(markerWrites.size(), 2u);
    EXPECT_EQ(markerWrites[0], (Report{1, kCmdWriteWord, 10, 0x00, 0x00, 0, 0, 0}));  // with the data words
    EXPECT_EQ(markerWrites[1], (Report{1, kCmdWriteWord, 10, 0x5A, 0x3C, 0, 0, 0}));  // last
    EXPECT_EQ(busyAtWrites.size(), 56u);                                              // words 9..63 and the marker
    EXPECT_TRUE(std::all_of(busyAtWrites.begin(), busyAtWrites.end(), [](bool b) { return b; }));
    EXPECT_EQ(busy, c.busyAfter);
    busy = false;
  }
}

TEST_F(TransferTest, FactoryResetWritesTheDefaultsMarkerAndFullCommit) {
  Plug(true, true);
  tx.fill(0x1234);
  rx.fill(0x4321);
  Run(&FactoryResetPath);
  EXPECT_THAT(window.log, ElementsAre("10", "show", "25", "50", "fill tx", "75", "100", "fill reset rx",
                                      "system defaults", "100", "hide"));
  for (int w = 9; w < 63; ++w) {
    if (w != 10) EXPECT_EQ(txStore->words[w], DefaultTxImage()[w]) << w;
  }
  EXPECT_EQ(txStore->words[63], 0x1234);                           // word 63 keeps the image's own value
  EXPECT_EQ(txStore->sets[1], (Report{1, 4, 10, 0, 0, 0, 0, 0}));  // 0 with the data
  EXPECT_EQ(txStore->words[10], kTxMarker);                        // the marker last
  EXPECT_EQ(txStore->fullCommits, 1);
  EXPECT_EQ(txStore->plainCommits, 0);
  EXPECT_EQ(rxStore->words[40], 0);
  EXPECT_EQ(rxStore->words[31], kRxMarker);
  EXPECT_EQ(rx[63], 0x4321);
  EXPECT_FALSE(reconfigure);
  EXPECT_FALSE(busy);
  EXPECT_EQ(clock.SleepsMs().back(), 200);
}

// Another program holding a device: the path waits a moment for it, then says so and sends
// nothing; a holder that lets go within the moment only delays the path. The devices are
// not held while the user answers the outcome message.
TEST_F(TransferTest, PathsWaitAMomentForADeviceAnotherProgramHolds) {
  struct Case {
    const char* name;
    Path path;
    int heldForTries;  // lock attempts that find the receiver held elsewhere
    bool busy;
  };
  const Case cases[] = {
      {"apply, held throughout", &ApplyPath, 1000, true},
      {"ok, held throughout", &OkPath, 1000, true},
      {"reset, held throughout", &FactoryResetPath, 1000, true},
      {"apply, let go after three looks", &ApplyPath, 3, false},
  };
  Plug(true, true);
  window.onOutcome = [&] { EXPECT_FALSE(txStore->locked || rxStore->locked) << "held while the user answers"; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    txStore->sets.clear();
    rxStore->sets.clear();
    window.log.clear();
    clock.ClearSleeps();
    reconfigure = true;
    const Image txBefore = tx;
    rxStore->heldElsewhere = c.heldForTries;
    const PathResult result = Run(c.path);
    EXPECT_EQ(result.busy, c.busy);
    EXPECT_FALSE(txStore->locked || rxStore->locked);
    if (c.busy) {
      EXPECT_THAT(window.log, ElementsAre("busy"));
      EXPECT_TRUE(txStore->sets.empty() && rxStore->sets.empty());
      EXPECT_EQ(clock.TotalSleptMs(), kBusyWaitMs);
      EXPECT_EQ(tx, txBefore);
      EXPECT_TRUE(reconfigure);  // kept for the Apply that follows
      rxStore->heldElsewhere = 0;
    } else {
      EXPECT_TRUE(result.success());
      EXPECT_EQ(clock.SleepsMs().front(), kBusyPollMs);
      EXPECT_EQ(rxStore->words[31], kRxMarker);
    }
  }
}

}  // namespace
}  // namespace device
