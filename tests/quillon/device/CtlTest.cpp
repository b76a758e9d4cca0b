/*
 * Runs quillonctl commands end to end against the simulated mouse (tx) and receiver (rx), and
 * checks exit status, exact output, slept time and the device state left in the file. Most tests
 * follow one path: Plan sets up the device or a fault, Run executes a command, and State shows
 * what was stored. Status 1 stands for a command that failed at its work, status 2 for arguments
 * that make no sense. Waiting happens on the manual clock, so sleeps are counted instead of
 * endured.
 */
#include "tests/quillon/device/CtlFixture.h"

#include "BuildVersion.h"
#include "quillon/device/DeviceLock.h"
#include "quillon/device/ImageFile.h"

#include <gmock/gmock.h>

#include <fstream>
#include "tests/platform/sys/FileTestSupport.h"

namespace device {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;
using testing_ctl::CtlTest;

TEST_F(CtlTest, ListReadAndQueriesOnAFreshSimulator) {
  EXPECT_EQ(Run({"list"}), 0);
  EXPECT_EQ(out.str(), "tx 2c4e:0b61 release 0591 sim:tx\nrx 2c4e:0b62 release 0601 sim:rx\n");
  EXPECT_EQ(Run({"battery"}), 0);
  EXPECT_EQ(out.str(), "tx: 5\nrx: 5\n");
  EXPECT_EQ(Run({"profile"}), 0);
  EXPECT_EQ(out.str(), "tx: 1\nrx: 1\n");
  EXPECT_EQ(Run({"read", "tx", "--raw"}), 0);
  Image expected = DefaultTxImage();
  // A fresh simulator holds 0 in word 63, whatever the default image has there.
  expected[63] = 0;
  EXPECT_EQ(out.str(), FormatImageText(expected));
  // 64 words at two 5 ms waits per query make 640 ms.
  EXPECT_EQ(clock.TotalSleptMs(), 64 * 10);
  EXPECT_FALSE(fs::exists(state));  // reading changes nothing
}

TEST_F(CtlTest, PlugAndUnplugChangeTheStateFileOnly) {
  EXPECT_EQ(Run({"unplug", "tx"}), 0);
  EXPECT_FALSE(State().tx.present);
  EXPECT_TRUE(State().rx.present);
  EXPECT_EQ(Run({"list"}), 0);
  EXPECT_EQ(out.str(), "rx 2c4e:0b62 release 0601 sim:rx\n");
  EXPECT_EQ(Run({"plug", "tx"}), 0);
  EXPECT_TRUE(State().tx.present);
  // Passing false leaves out the simulate option, so the command is refused as a usage error.
  EXPECT_EQ(Run({"unplug", "tx"}, false), 2);  // the real devices cannot be unplugged
  EXPECT_EQ(Run({"plug", "mouse"}), 2);
}

TEST_F(CtlTest, ReadAppliesTheValidityTestUnlessRaw) {
  // 0x1111 is not acceptable for word 9, so a plain read shows 0x02FD in its place while --raw
  // shows the stored value. Word 63 is shown as stored either way.
  Plan([](sim::TxRxState& s) { s.tx.words.fill(0x1111); });
  EXPECT_EQ(Run({"read", "tx"}), 0);
  Image shown = ParseImageText(out.str());
  EXPECT_EQ(shown[9], 0x02FD);
  EXPECT_EQ(shown[63], 0x1111);
  EXPECT_EQ(Run({"read", "tx", "--raw"}), 0);
  EXPECT_EQ(ParseImageText(out.str())[9], 0x1111);
}

TEST_F(CtlTest, WriteTxStoresTheFileWithMarkerAndTheChosenCommit) {
  Image image = DefaultTxImage();
  image[10] = 0x5A3C;  // whatever the file says, the marker goes last
  image[9] = 0x01FE;
  image[63] = 0x6363;
  const std::string file = ImageFile(image);
  EXPECT_EQ(Run({"write", "tx", file, "--full-commit"}), 0) << err.str();
  EXPECT_EQ(out.str(), "tx: written and verified, marker set, full commit sent\n");
  // Words 9 to 63 are 55 words. The sum fits a 30 ms write and a 10 ms read for each, a second 10
  // ms read of each, then 30 ms for the marker and 30 ms for the commit: 2810 ms.
  EXPECT_EQ(clock.TotalSleptMs(), 55 * 40 + 55 * 10 + 30 + 30);
  sim::TxRxState s = State();
  EXPECT_EQ(s.tx.words[9], 0x01FE);
  EXPECT_EQ(s.tx.words[10], 0x5A3C);
  EXPECT_EQ(s.tx.words[63], 0x6363);
  EXPECT_EQ(s.tx.fullCommits, 1);
  EXPECT_EQ(s.tx.plainCommits, 0);
  // Without the option the same write ends in a plain commit.
  EXPECT_EQ(Run({"write", "tx", file}), 0);
  EXPECT_EQ(State().tx.plainCommits, 1);
}

TEST_F(CtlTest, WriteThatTheDeviceRejectsFailsWithOneLineAndLeavesTheRestUnwritten) {
  // Word 20 refuses five times, which uses up all the attempts a write makes; the fault is then
  // spent, as the last check shows.
  Plan([](sim::TxRxState& s) { s.tx.rejectWrite = sim::WordStoreState::RejectWrite{20, 5}; });
  Image image = DefaultTxImage();
  // Each word carries its own index, so word 19 must read 0xA013.
  for (int w = 9; w < 64; ++w) image[w] = static_cast<std::uint16_t>(0xA000 + w);
  EXPECT_EQ(Run({"write", "tx", ImageFile(image)}), 1);
  EXPECT_EQ(err.str(), "quillonctl: write tx failed: word 20 could not be written (set-feature: refused by the simulated device)\n");
  sim::TxRxState s = State();
  EXPECT_EQ(s.tx.words[19], 0xA013);
  EXPECT_EQ(s.tx.words[21], DefaultTxImage()[21]);
  // Word 10 holds the marker, which is set only after the other words are in. It is 0 after a
  // broken-off write, so a half-written device does not look complete.
  EXPECT_EQ(s.tx.words[10], 0);
  EXPECT_EQ(s.tx.fullCommits + s.tx.plainCommits, 0);
  EXPECT_FALSE(s.tx.rejectWrite);
}

TEST_F(CtlTest, EchoAndReadBackFaultsAsTheWriteSeesThem) {
  // Wrong echoes within the five attempts are absorbed; a receiver word 63 that reads back
  // wrong is not checked; a mouse word that does is.
  Plan([](sim::TxRxState& s) {
    // Four wrong echoes leave the fifth and last attempt to succeed. The faults belong to one
    // device each, so the receiver write does not use up those of the mouse.
    s.tx.echoMismatch = 4;
    s.rx.readbackMismatch = 63;
    s.tx.readbackMismatch = 40;
  });
  EXPECT_EQ(Run({"write", "rx", ImageFile(Image{})}), 0) << err.str();
  EXPECT_EQ(Run({"write", "tx", ImageFile(DefaultTxImage())}), 1);
  EXPECT_EQ(err.str(), "quillonctl: write tx failed: word 40 read back different\n");
  EXPECT_EQ(State().tx.echoMismatch, 0);
}

TEST_F(CtlTest, UnplugDuringAWriteFails) {
  Plan([](sim::TxRxState& s) { s.rx.unplugAfterWrites = 3; });
  EXPECT_EQ(Run({"write", "rx", ImageFile(Image{})}), 1);
  EXPECT_EQ(err.str(), "quillonctl: write rx failed: word 34 could not be written (set-feature: device unplugged)\n");
  EXPECT_FALSE(State().rx.present);
  // The unplugging was saved in the state file, so the second run already fails at finding the
  // receiver.
  EXPECT_EQ(Run({"write", "rx", ImageFile(Image{})}), 1);
  EXPECT_EQ(err.str(), "quillonctl: receiver (rx) not found\n");
}

// Opening a FIFO for reading normally blocks until a writer appears, and none does here. The image
// argument, the image reader itself and the state file each have to turn it down without hanging.
TEST_F(CtlTest, FilesThatAreNoRegularFilesAreRefusedWithoutWaiting) {
  const std::string fifo = (dir / "fifo").string();
  ASSERT_TRUE(testing_files::MakeFifo(fifo));
  EXPECT_TRUE(testing_files::ReturnsTrueInAChild([&] { return Run({"write", "tx", fifo}) == 1; }));
  EXPECT_TRUE(testing_files::ReturnsTrueInAChild([&] { return !ReadImageFile(fifo); }));
  EXPECT_TRUE(testing_files::ReturnsTrueInAChild([&] {
    std::vector<std::string> args = {"--simulate=" + fifo, "list"};
    return RunCtl(args, out, err, clock) == 1;
  }));
}

TEST_F(CtlTest, ResetWritesTheDefaultsToThePresentDevices) {
  Plan([](sim::TxRxState& s) {
    s.tx.words.fill(0x7777);
    // An absent receiver is passed over without an error: the status stays 0 and only the mouse is
    // reported.
    s.rx.present = false;
  });
  EXPECT_EQ(Run({"reset"}), 0) << err.str();
  EXPECT_EQ(out.str(), "tx: factory defaults written\n");
  sim::TxRxState s = State();
  for (int w = 9; w < 63; ++w) {
    // Word 10 is left out because it ends up holding the marker, checked below.
    if (w != 10) EXPECT_EQ(s.tx.words[w], DefaultTxImage()[w]) << w;
  }
  EXPECT_EQ(s.tx.words[0], 0x7777);   // never written
  EXPECT_EQ(s.tx.words[63], 0x7777);  // kept from the device
  EXPECT_EQ(s.tx.words[10], 0x5A3C);
  EXPECT_EQ(s.tx.fullCommits, 1);
}

TEST_F(CtlTest, ErrorsAreOneLineAndANonZeroStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::string missing = (dir / "none.txt").string();
  const std::string junk = (dir / "junk.txt").string();
  { std::ofstream(junk) << "00: 12 34\n"; }
  // The junk file with --full-commit for rx gives 2 and not 1, so the option is judged before the
  // file is read. The unknown option also prints a usage line, which is why line counts are not
  // checked in this loop.
  const Case cases[] = {
      {{"write", "tx", missing}, 1, "no such file"},
      {{"write", "tx", junk}, 1, "not an image text file"},
      {{"write", "rx", junk, "--full-commit"}, 2, "tx only"},
      {{"read", "mouse"}, 2, "needs tx or rx"},
      {{"frobnicate"}, 2, "unknown command"},
      {{"decode", "xyz"}, 2, "not a 32-bit hexadecimal code"},
      {{"decode", "0x12345678"}, 2, "0x12345678 is no function code a button can hold"},
      {{"--frobnicate", "list"}, 2, "unknown option '--frobnicate'\nusage: quillonctl"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.status);
    EXPECT_THAT(err.str(), HasSubstr(c.message));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(err.str().rfind("quillonctl: ", 0), 0u);
  }
  Plan([](sim::TxRxState& s) { s.tx.present = s.rx.present = false; });
  EXPECT_EQ(Run({"battery"}), 1);
  EXPECT_EQ(err.str(), "quillonctl: no mouse or receiver found\n");
  EXPECT_EQ(ErrLines(), 1);

  { std::ofstream(state) << "[tx]\ncolour = blue\n"; }
  EXPECT_EQ(Run({"list"}), 1);
  EXPECT_THAT(err.str(), HasSubstr("line 2"));
  EXPECT_EQ(ErrLines(), 1);
}

// Another program (a window, a second quillonctl) holds the mouse: every command that talks
// to it waits a moment, then says it is busy and sends nothing to it.
TEST_F(CtlTest, ADeviceAnotherProgramHoldsIsBusyAfterAMoment) {
  // Changes nothing but writes the state file, so that the second backend and the commands work on
  // the same stored devices.
  Plan([](sim::TxRxState&) {});
  std::string error;
  auto other = sim::TxRxBackend::Open(SimulatedFirmware(), state, &error);
  ASSERT_TRUE(other) << error;
  hid::OpenResult mouse = other->Open(sim::kSimTxPath);
  ASSERT_TRUE(mouse.device && mouse.device->TryLock());
  Image image = DefaultTxImage();
  // A value chosen to stand out, so a write that slipped past the lock would show up in word 40.
  image[40] = 0x4040;
  const std::string file = ImageFile(image);
  const sim::TxRxState before = State();
  const std::vector<std::string> commands[] = {{"read", "tx"}, {"write", "tx", file}, {"reset"}, {"profile"}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(Run(args), 1);
    EXPECT_THAT(err.str(), HasSubstr("device busy"));
    // The manual clock must have advanced by at least the whole waiting time before the command
    // gave up.
    EXPECT_GE(clock.TotalSleptMs(), kBusyWaitMs);
    EXPECT_EQ(State().tx, before.tx);
  }
  mouse.device->Unlock();
  // The very command that was refused succeeds once the lock is gone, so the lock alone had
  // stopped it.
  EXPECT_EQ(Run({"write", "tx", file}), 0) << err.str();
  EXPECT_EQ(State().tx.words[40], 0x4040);
}

// The 0x prefix is optional, and the runs leave out the simulator as no device is involved.
TEST_F(CtlTest, DecodeNeedsNoDevice) {
  const std::pair<const char*, const char*> cases[] = {
      {"0x02042C06", "Alt+Space+C\n"},
      {"04022302", "网页主页\n"},
      {"0", "按键关\n"},  // the button switched off, whose caption is empty
  };
  for (const auto& [code, caption] : cases) {
    EXPECT_EQ(Run({"decode", code}, false), 0) << code;
    EXPECT_EQ(out.str(), caption);
  }
}

TEST_F(CtlTest, VersionNeedsNoDevice) {
  EXPECT_EQ(Run({"--version"}, false), 0);
  EXPECT_EQ(out.str(), std::string("quillonctl ") + build_info::kVersion + "\n");
}

}  // namespace
}  // namespace device
