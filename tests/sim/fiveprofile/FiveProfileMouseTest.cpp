/*
 * Drives the simulated mouse as a host would, with feature reports written by SetFeature and read
 * by GetFeature. Performance, button and macro blocks are read through a selection, so a select
 * report has to come before the read. Errors show in two ways: a malformed transfer makes the call
 * itself return false, while unacceptable content is taken and then answered with a failed status.
 * State() lets the tests arrange and inspect the model directly, and the last group saves that
 * state as text and loads it back.
 */
#include "sim/FiveProfileMouse.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "tests/platform/sys/FileTestSupport.h"

namespace {

using namespace sim;
using namespace sim::five;
using Bytes = std::vector<std::uint8_t>;

// Pads with zeros up to the length. The head must not be longer than that, since the copy does not
// check the bound.
Bytes Report(std::size_t length, std::initializer_list<std::uint8_t> head) {
  Bytes r(length, 0);
  std::copy(head.begin(), head.end(), r.begin());
  return r;
}

// The command byte has to be in the buffer before the call, which then fills the same buffer. A
// refused read is recorded as a failure, but the buffer is still returned.
Bytes Read(FiveProfileMouse& mouse, std::uint8_t command, std::size_t length) {
  Bytes r(length, 0);
  r[0] = command;
  EXPECT_TRUE(mouse.GetFeature(r)) << "read of command " << int(command);
  return r;
}

// Status shares its command number with the select report: writing it selects, reading it polls. A
// poll can use up one of the pending busy answers, so calling this is not free of effects.
std::uint8_t Status(FiveProfileMouse& mouse) { return Read(mouse, kCmdSelect, kShortLength)[1]; }

// The span has a fixed extent, so the image must hold exactly kImageSize bytes.
Bytes FirmwarePacket(std::uint8_t number, const Bytes& image) {
  const auto packet = firmware::BuildPacket(std::span<const std::uint8_t, firmware::kImageSize>(image), number);
  return Bytes(packet.begin(), packet.end());
}

TEST(FiveProfileMouse, WrittenReportsReadBackThroughTheSelection) {
  FiveProfileMouse mouse;
  Bytes perf = Report(kPerformanceLength, {6, 40, 2, 20, 21});
  // Sets the last byte of the 40-byte report, so that a block stored too short would show.
  perf[39] = 2;
  Bytes buttons = Report(kButtonsLength, {7, 50, 3, 5, 1, 4});
  Bytes macro = Report(kMacroLength, {9, 0x82, 4, 7, 3, 'M'});
  ASSERT_TRUE(mouse.SetFeature(perf));
  ASSERT_TRUE(mouse.SetFeature(buttons));
  ASSERT_TRUE(mouse.SetFeature(macro));

  // Byte 1 of a select is the profile. Byte 2 says what to read: performance, buttons, or a button
  // number such as 7 for that button's macro.
  ASSERT_TRUE(mouse.SetFeature(Report(3, {4, 2, kSelectPerformance})));
  EXPECT_EQ(Read(mouse, kCmdPerformance, kPerformanceLength), perf);
  ASSERT_TRUE(mouse.SetFeature(Report(3, {4, 3, kSelectButtons})));
  EXPECT_EQ(Read(mouse, kCmdButtons, kButtonsLength), buttons);
  ASSERT_TRUE(mouse.SetFeature(Report(3, {4, 4, 7})));
  EXPECT_EQ(Read(mouse, kCmdMacro, kMacroLength), macro);

  // The OTG speed belongs to the current profile.
  ASSERT_TRUE(mouse.SetFeature(Report(3, {5, 3, 1})));
  ASSERT_TRUE(mouse.SetFeature(Report(6, {8, 6, 9, 1, 9, 0})));
  EXPECT_EQ(Read(mouse, kCmdProfile, kShortLength)[2], 1);
  EXPECT_EQ(Read(mouse, kCmdOtgSpeed, kOtgLength)[2], 9);
  ASSERT_TRUE(mouse.SetFeature(Report(3, {5, 3, 0})));
  // Profile 0 was never given a speed, so the 9 written for profile 1 must not appear here.
  EXPECT_EQ(Read(mouse, kCmdOtgSpeed, kOtgLength)[2], 0);

  mouse.State().firmwareVersion = 0x21;
  mouse.State().mouseType = 7;
  const Bytes identity = Read(mouse, kCmdIdentity, kIdentityLength);
  EXPECT_EQ(identity[0], kCmdIdentity);
  EXPECT_EQ(identity[2], 0x21);
  EXPECT_EQ(identity[4], 7);

  ASSERT_TRUE(mouse.SetFeature(Report(3, {14, 3, 1})));
  EXPECT_EQ(mouse.State().hostState, 1);
  EXPECT_EQ(mouse.State().writes[kCmdSelect], 3u);
  EXPECT_EQ(mouse.State().reads[kCmdOtgSpeed], 2u);
  using W = FiveProfileState::WriteRecord;
  // Each record holds the command and up to two values from it, in order of writing: {9, 4, 7} is
  // the macro of profile 4, button 7. The reads in between leave no record.
  const std::vector<W> expected = {{6, 2, 0}, {7, 3, 0}, {9, 4, 7}, {4, 2, 16}, {4, 3, 32},
                                   {4, 4, 7}, {5, 1, 0}, {8, 9, 0}, {5, 0, 0},  {14, 1, 0}};
  EXPECT_EQ(mouse.State().writeLog, expected);
}

TEST(FiveProfileMouse, FactoryStateHasAMacroOnTheLastButton) {
  FiveProfileMouse mouse;
  ASSERT_TRUE(mouse.SetFeature(Report(3, {4, 1, kSelectButtons})));
  const Bytes buttons = Read(mouse, kCmdButtons, kButtonsLength);
  // Button entries take three bytes each from offset 3, so index 14, the last button, starts at
  // byte 45.
  EXPECT_EQ(buttons[3 + 3 * 14], 16);
  EXPECT_EQ(buttons[3 + 3 * 4], 5);
  ASSERT_TRUE(mouse.SetFeature(Report(3, {4, 1, 14})));
  const Bytes macro = Read(mouse, kCmdMacro, kMacroLength);
  EXPECT_EQ(macro[29], 2);
  EXPECT_EQ(macro[33], 0x82);
}

TEST(FiveProfileMouse, ReadsOutOfSequenceFail) {
  FiveProfileMouse mouse;
  Bytes perf(kPerformanceLength, 0), buttons(kButtonsLength, 0), macro(kMacroLength, 0);
  perf[0] = kCmdPerformance;
  buttons[0] = kCmdButtons;
  macro[0] = kCmdMacro;
  EXPECT_FALSE(mouse.GetFeature(perf)) << "no selection yet";
  ASSERT_TRUE(mouse.SetFeature(Report(3, {4, 0, kSelectButtons})));
  EXPECT_FALSE(mouse.GetFeature(perf));
  EXPECT_FALSE(mouse.GetFeature(macro));
  // The two refused reads must not have dropped the selection.
  EXPECT_TRUE(mouse.GetFeature(buttons));
}

TEST(FiveProfileMouse, TransportRefusesUnknownCommandsWrongLengthsAndAbsence) {
  struct Case {
    const char* what;
    Bytes report;
    bool write;
  };
  // Covers reports whose command, direction or length does not fit; content is not judged here.
  const std::vector<Case> cases = {
      {"empty write", {}, true},
      {"empty read", {}, false},
      {"unknown command", Report(3, {3, 0, 0}), true},
      {"identity is read-only", Report(8, {10}), true},
      {"host state is write-only", Report(3, {14}), false},
      {"performance one byte short", Report(39, {6, 40, 0}), true},
      {"buttons one byte long", Report(51, {7}), false},
      {"firmware with the read length", Report(1033, {0x2A, 1}), true},
      {"status read of 8 bytes", Report(8, {4}), false},
  };
  FiveProfileMouse mouse;
  for (const auto& c : cases) {
    // A copy, because GetFeature needs a buffer it can write to.
    Bytes r = c.report;
    EXPECT_FALSE(c.write ? mouse.SetFeature(r) : mouse.GetFeature(r)) << c.what;
  }
  // Refused writes must not be counted.
  EXPECT_TRUE(mouse.State().writes.empty());

  // Both reports below are well formed, so the absence of the mouse is the only reason to refuse
  // them.
  mouse.State().plugged = false;
  Bytes status = Report(3, {4});
  EXPECT_FALSE(mouse.GetFeature(status));
  EXPECT_FALSE(mouse.SetFeature(Report(3, {14, 3, 1})));
}

TEST(FiveProfileMouse, RejectedContentIsAcceptedButAnswersFailed) {
  // Each value is just out of range or unknown: profiles run from 0 to 4, macro buttons from 0 to
  // 14 and firmware packets from 1 to 3, while 17 is no valid selection.
  const std::vector<Bytes> rejected = {
      Report(3, {4, 5, kSelectPerformance}), Report(3, {4, 0, 17}),   Report(3, {5, 3, 5}), Report(40, {6, 40, 5}),
      Report(130, {9, 0x82, 0, 15}),         Report(1034, {0x2A, 4}),
  };
  for (const auto& r : rejected) {
    // A new mouse for each report, so that a failed status cannot carry over from the previous
    // one.
    FiveProfileMouse mouse;
    const auto before = mouse.State().performance;
    EXPECT_TRUE(mouse.SetFeature(r)) << "command " << int(r[0]);
    EXPECT_EQ(Status(mouse), kStatusFailed) << "command " << int(r[0]);
    EXPECT_EQ(mouse.State().performance, before);
    EXPECT_EQ(mouse.State().currentProfile, 0);
  }
}

TEST(FiveProfileMouse, StatusAnswersBusyForTheGivenPollsAfterEachWrite) {
  FiveProfileMouse mouse;
  EXPECT_EQ(Status(mouse), kStatusDone) << "before any write";
  // This is a lasting setting: each write starts a fresh count of two busy answers, and polling
  // does not lower the setting itself.
  mouse.State().statusBusyPolls = 2;
  ASSERT_TRUE(mouse.SetFeature(Report(3, {5, 3, 1})));
  EXPECT_EQ(Status(mouse), kStatusBusy);
  EXPECT_EQ(Status(mouse), kStatusBusy);
  EXPECT_EQ(Status(mouse), kStatusDone);
  EXPECT_EQ(Status(mouse), kStatusDone);
  ASSERT_TRUE(mouse.SetFeature(Report(3, {5, 3, 2})));
  EXPECT_EQ(Status(mouse), kStatusBusy) << "every write rearms";

  mouse.State().statusBusyPolls = 0;
  mouse.State().statusFail = true;
  // The write itself is valid; the flag alone turns its result into a failure, shown at once
  // because no busy polls are set.
  ASSERT_TRUE(mouse.SetFeature(Report(3, {5, 3, 3})));
  EXPECT_EQ(Status(mouse), kStatusFailed);
}

TEST(FiveProfileMouse, FirmwarePacketsAreCheckedAndAssembled) {
  Bytes image(3070);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
  FiveProfileMouse mouse;
  for (std::uint8_t n = 1; n <= 3; ++n) {
    ASSERT_TRUE(mouse.SetFeature(FirmwarePacket(n, image)));
    EXPECT_EQ(Status(mouse), kStatusDone);
  }
  // One bit for each packet received: 1 + 2 + 4 for packets 1 to 3.
  EXPECT_EQ(mouse.State().firmwarePackets, 7);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), mouse.State().firmwareImage.begin()));
  // Three payloads of 1024 bytes make 3072, two more than the image, so index 3070 is the first
  // byte of padding.
  EXPECT_EQ(mouse.State().firmwareImage[3070], 0);
  EXPECT_EQ(mouse.State().firmwareBadSums, 0u);

  // The sum of packet 3 covers the two bytes after the image: a non-zero one is caught.
  FiveProfileMouse other;
  Bytes last = FirmwarePacket(3, image);
  // Changes the last payload byte after the packet was built, so the sum it carries no longer
  // matches.
  last[firmware::kPayload + 1023] = 1;
  ASSERT_TRUE(other.SetFeature(last));
  EXPECT_EQ(Status(other), kStatusFailed);
  EXPECT_EQ(other.State().firmwarePackets, 0);
  EXPECT_EQ(other.State().firmwareBadSums, 1u);
}

class StateFile : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/fiveprofile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/mouse.state";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_, path_;
};

TEST_F(StateFile, SavedStateLoadsBackWhole) {
  FiveProfileMouse mouse;
  // A reference, so the assignments below change the mouse itself.
  auto& s = mouse.State();
  s.plugged = false;
  s.currentProfile = 3;
  s.statusBusyPolls = 4;
  s.otgSpeed[2] = 5;
  s.macros[4][9][40] = 0xAB;
  s.firmwarePackets = 2;
  s.firmwareImage[1500] = 0x5A;
  // An unplugged mouse refuses writes, so it is plugged in just long enough to put one record in
  // the log.
  s.plugged = true;
  ASSERT_TRUE(mouse.SetFeature(Report(3, {14, 3, 1})));
  s.plugged = false;

  ASSERT_TRUE(mouse.Save(path_));
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << "no temporary file left";

  FiveProfileMouse loaded;
  ASSERT_TRUE(loaded.Load(path_));
  EXPECT_EQ(loaded.Serialize(), mouse.Serialize());
  EXPECT_FALSE(loaded.State().plugged);
  // Checked directly as well, since comparing the serialized texts would not reveal a value that
  // the text leaves out.
  EXPECT_EQ(loaded.State().macros[4][9][40], 0xAB);
  EXPECT_EQ(loaded.State().writeLog.size(), 1u);
}

TEST_F(StateFile, AStateFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
  ASSERT_TRUE(testing_files::MakeFifo(path_));
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here; Load
  // has to return false instead.
  EXPECT_TRUE(testing_files::ReturnsTrueInAChild([&] {
    FiveProfileMouse mouse;
    return !mouse.Load(path_);
  }));
}

TEST_F(StateFile, InvalidTextLeavesTheModelUnchanged) {
  const std::string header = "five-profile-mouse 1\n";
  // Most texts have one flaw behind a valid header. The macro line has the full 260 digits for 130
  // bytes, so only button 15 is wrong; the buttons line has the right length but ends in a
  // character that is no hex digit.
  const std::vector<std::string> invalid = {
      "",
      "five-profile-mouse 2\n",
      header + "colour red\n",
      header + "current_profile 5\n",
      header + "plugged\n",
      header + "perf 0 0102\n",
      header + "macro 1 15 " + std::string(260, '0') + "\n",
      header + "buttons 0 " + std::string(99, '0') + "z\n",
      header + "status_result 3\n",
      header + "otg 1 256\n",
  };
  for (const auto& text : invalid) {
    FiveProfileMouse mouse;
    // A value other than the initial 0, so that a reset to defaults would be noticed as well as a
    // partial load.
    mouse.State().currentProfile = 2;
    EXPECT_FALSE(mouse.Parse(text)) << text;
    EXPECT_EQ(mouse.State().currentProfile, 2) << text;
  }
  FiveProfileMouse mouse;
  EXPECT_TRUE(mouse.Parse(header + "# comment\n\ncurrent_profile 0x4\n"));
  EXPECT_EQ(mouse.State().currentProfile, 4);
  EXPECT_FALSE(mouse.Load(dir_ + "/missing"));
}

}  // namespace
