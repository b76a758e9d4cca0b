/*
 * Checks a simulated pair of devices at three levels: the report handler over an in-memory state,
 * the text form of that state, and the backend that keeps it in a file. The model tests send raw
 * 8-byte reports and look at both the answers and the shared state. The state file tests parse
 * text over a known set of defaults. The backend test then follows one write from an opened device
 * to the file and back.
 */
#include "sim/StateFile.h"
#include "sim/TxRxBackend.h"
#include "sim/TxRxModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "tests/platform/sys/FileTestSupport.h"
#include "wire/TxRxReports.h"

namespace sim {
namespace {

using Report = std::array<std::uint8_t, 8>;
constexpr auto kGuard = wire::txrx::kCommitGuard;

// The model works on this same state object, so a test can plant values or faults after
// construction and the next report sees them. State is declared first because the model is
// constructed from it.
class ModelTest : public ::testing::Test {
protected:
  bool Set(Report r) { return model.SetFeature(r, changed); }
  // A refused read becomes nullopt, so it can't be mistaken for a report of zeros.
  std::optional<Report> Get() {
    Report r{};
    if (!model.GetFeature(r, changed)) return std::nullopt;
    return r;
  }
  WordStoreState state;
  TxRxModel model{state};
  bool changed = false;
};

// A read takes two steps: Set asks and Get collects. The answer holds the high byte, the low byte
// and the command, so word 40 comes back as 0x12, 0x34, 3.
TEST_F(ModelTest, AnswersReadsBatteryAndProfileWithTheirEcho) {
  state.words[40] = 0x1234;
  state.battery = 3;
  state.profile = 2;
  ASSERT_TRUE(Set({1, 3, 40}));
  EXPECT_EQ(Get(), (Report{0x12, 0x34, 3}));
  ASSERT_TRUE(Set({1, 9, 0}));
  EXPECT_EQ(Get(), (Report{0, 3, 9}));
  ASSERT_TRUE(Set({1, 0x14, 0xC5}));
  EXPECT_EQ(Get(), (Report{0, 2, 0x14}));
  EXPECT_FALSE(changed);
  EXPECT_FALSE(Set({1, 0x14, 0x00}));  // wrong selector
  EXPECT_FALSE(Set({2, 3, 40}));       // wrong report id
  EXPECT_FALSE(Set({1, 0x42, 0}));     // unknown command
  EXPECT_FALSE(Get());                 // nothing asked
}

TEST_F(ModelTest, WritesAndCommitsChangeTheStateAndTheGuardIsChecked) {
  ASSERT_TRUE(Set({1, 4, 40, 0x12, 0x34}));
  EXPECT_TRUE(changed);
  EXPECT_EQ(state.words[40], 0x1234);
  // The cast wraps 255 to 0, so this byte differs from the right one whatever its value.
  EXPECT_FALSE(Set({1, 5, kGuard[0], kGuard[1], static_cast<std::uint8_t>(kGuard[2] + 1)}));
  EXPECT_TRUE(Set({1, 5, kGuard[0], kGuard[1], kGuard[2]}));
  EXPECT_TRUE(Set({1, 0x66}));
  // Three commits were tried and two counted: the one with the bad guard must leave both counters
  // alone.
  EXPECT_EQ(state.fullCommits, 1);
  EXPECT_EQ(state.plainCommits, 1);
}

TEST_F(ModelTest, FaultPlansCountDownInTheState) {
  // Word 20 refuses two writes: the count goes from 2 to 1, then the plan is cleared and the third
  // write passes.
  state.rejectWrite = WordStoreState::RejectWrite{20, 2};
  EXPECT_FALSE(Set({1, 4, 20, 0, 1}));
  EXPECT_EQ(state.rejectWrite->count, 1);
  EXPECT_FALSE(Set({1, 4, 20, 0, 1}));
  EXPECT_FALSE(state.rejectWrite);
  EXPECT_TRUE(Set({1, 4, 20, 0, 1}));

  state.echoMismatch = 1;
  ASSERT_TRUE(Set({1, 3, 20}));
  EXPECT_NE((*Get())[2], 3);
  ASSERT_TRUE(Set({1, 3, 20}));
  EXPECT_EQ((*Get())[2], 3);

  // Word 20 holds 1 from the accepted write above, so any other value read back shows the fault.
  state.readbackMismatch = 20;
  ASSERT_TRUE(Set({1, 3, 20}));
  EXPECT_NE((*Get())[1] | (*Get())[0] << 8, 1);

  // The second write still succeeds and the device goes away after it; from then on even a battery
  // request fails.
  state.unplugAfterWrites = 2;
  EXPECT_TRUE(Set({1, 4, 21, 0, 1}));
  EXPECT_TRUE(Set({1, 4, 22, 0, 1}));
  EXPECT_FALSE(state.present);
  EXPECT_FALSE(Set({1, 9, 0}));
}

TxRxDefaults Defaults() {
  TxRxDefaults d;
  d.txRelease = 0x0591;
  d.rxRelease = 0x0601;
  d.txWords[5] = 0x5A00;
  return d;
}

// The parser fills missing keys from the defaults, so a field left at its default would pass even
// if the formatter dropped it. Give a new field another value here.
TEST(StateFile, KeysAndWordsRoundTrip) {
  TxRxState state = DefaultTxRxState(Defaults());
  state.tx.rejectWrite = WordStoreState::RejectWrite{20, 5};
  state.tx.echoMismatch = 3;
  state.tx.readbackMismatch = 63;
  state.rx.unplugAfterWrites = 7;
  state.rx.present = false;
  state.tx.fullCommits = 4;
  state.rx.words[63] = 0xBEEF;
  std::string error;
  auto parsed = ParseTxRxState(FormatTxRxState(state), Defaults(), &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(*parsed, state);
}

TEST(StateFile, MissingKeysTakeTheDefaults) {
  std::string error;
  auto parsed = ParseTxRxState("[tx]\nbattery = 0\n# a comment\n[rx]\nprofile = 2\n", Defaults(), &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->tx.battery, 0);
  EXPECT_EQ(parsed->tx.release, 0x0591);
  EXPECT_EQ(parsed->tx.words[5], 0x5A00);
  EXPECT_EQ(parsed->rx.battery, 5);
  EXPECT_EQ(parsed->rx.profile, 2);
  EXPECT_TRUE(parsed->rx.present);
}

TEST(StateFile, MalformedFilesAreRefusedWithTheLine) {
  // The last entry has 96 digits, as long as sixteen groups of two spaces and four digits, so only
  // the missing separators can give it away.
  const std::string bad[] = {
      "battery = 1\n",                // outside a section
      "[tx]\ncolour = blue\n",        // unknown key
      "[tx]\nreject_write = 64:1\n",  // no such word
      "[tx]\npresent = 2\n",
      "[tx]\n00:  0000\n",                            // short word line
      "[tx]\n00:" + std::string(16 * 6, '0') + "\n",  // words not separated
  };
  for (const std::string& text : bad) {
    std::string error;
    EXPECT_FALSE(ParseTxRxState(text, Defaults(), &error)) << text;
    EXPECT_FALSE(error.empty());
  }
  // This line is well formed, but it gives 16 of the 64 words. Words may be left out altogether,
  // not in part.
  std::string partial = "[rx]\n00:";
  for (int i = 0; i < 16; ++i) partial += "  0000";
  std::string error;
  EXPECT_FALSE(ParseTxRxState(partial + "\n", Defaults(), &error));
  EXPECT_THAT(error, ::testing::HasSubstr("four lines"));
}

// Opening a fifo to read normally blocks until a writer comes, and none does here.
TEST(StateFile, AStateFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
  testing_files::TempDir dir;
  const auto fifo = dir / "devices.state";
  ASSERT_TRUE(testing_files::MakeFifo(fifo));
  EXPECT_TRUE(testing_files::ReturnsTrueInAChild([&] {
    std::string error;
    return !LoadTxRxState(fifo.string(), Defaults(), &error) && !error.empty();
  }));
}

TEST(TxRxBackend, WritesTheStateFileAfterEveryChangeAndHidesAnUnpluggedDevice) {
  // The process id keeps parallel runs apart; the remove clears a leftover that would spoil the
  // check that no file exists yet.
  const auto path = std::filesystem::temp_directory_path() / ("txrx-" + std::to_string(::getpid()) + ".state");
  std::filesystem::remove(path);
  TxRxFirmware firmware{0x2C4E, 0x0B61, 0x0B62, Defaults()};
  std::string error;
  auto backend = TxRxBackend::Open(firmware, path.string(), &error);
  ASSERT_TRUE(backend) << error;
  EXPECT_FALSE(std::filesystem::exists(path));  // nothing changed yet
  auto list = backend->Enumerate();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].productId, 0x0B61);
  EXPECT_EQ(list[1].releaseNumber, 0x0601);

  auto opened = backend->Open(kSimRxPath);
  ASSERT_TRUE(opened.device);
  Report write{1, 4, 63, 0xAB, 0xCD};
  ASSERT_TRUE(opened.device->SetFeature(write));
  backend->Flush();
  auto reread = LoadTxRxState(path.string(), Defaults(), &error);
  ASSERT_TRUE(reread) << error;
  EXPECT_EQ(reread->rx.words[63], 0xABCD);

  // State gives a copy, so the plan takes effect only through SetState, and it must reach the
  // device opened earlier.
  TxRxState state = backend->State();
  state.rx.unplugAfterWrites = 1;
  backend->SetState(state);
  ASSERT_TRUE(opened.device->SetFeature(write));
  EXPECT_FALSE(opened.device->SetFeature(write));
  EXPECT_EQ(opened.device->LastError(), "set-feature: device unplugged");
  EXPECT_EQ(backend->Enumerate().size(), 1u);
  backend->Flush();
  EXPECT_FALSE(LoadTxRxState(path.string(), Defaults(), &error)->rx.present);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace sim
