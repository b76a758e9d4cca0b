/*
 * Exercises the text commands that steer a simulated mouse, from the line to its effect.
 * SendControl writes a command to a FIFO, the reader turns the lines back into commands, and
 * ApplyControl changes the model and returns the report that should go out, if one is due. A
 * reader has to exist before a command can be sent. Parsing and applying are tested without the
 * FIFO, and the FIFO tests need no mouse.
 */
#include "sim/FiveProfileControl.h"
#include "sim/FiveProfileMouse.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

namespace {

using namespace sim;
using Kind = ControlCommand::Kind;

TEST(FiveProfileControl, ParsesTheCommandsOfTheTool) {
  struct Case {
    std::string line;
    std::optional<ControlCommand> expected;
  };
  // "press" and "release" are short forms of an event of class 0x4000: a release adds 0x100 to the
  // button number, so "release 15" becomes 0x10F. Buttons 0 and 16 and profile 6 lie just outside
  // the accepted ranges. Raw reports need two hex digits per byte without prefix or spaces, and
  // the last case is one byte over the limit.
  const Case cases[] = {
      {"plug", ControlCommand{Kind::Plug}},
      {" unplug \r", ControlCommand{Kind::Unplug}},
      {"event 0x4000 3", ControlCommand{Kind::Event, 0x4000, 3}},
      {"event 4096 255", ControlCommand{Kind::Event, 0x1000, 255}},
      {"press 3", ControlCommand{Kind::Event, 0x4000, 3}},
      {"release 15", ControlCommand{Kind::Event, 0x4000, 0x10F}},
      {"profile 5", ControlCommand{Kind::Profile, 5}},
      {"status busy 12", ControlCommand{Kind::StatusBusy, 12}},
      {"status done", ControlCommand{Kind::StatusDone}},
      {"status fail", ControlCommand{Kind::StatusFail}},
      {"report 0B00400300", ControlCommand{Kind::Report, 0, 0, {0x0B, 0x00, 0x40, 0x03, 0x00}}},
      {"report ff", ControlCommand{Kind::Report, 0, 0, {0xFF}}},
      {"", std::nullopt},
      {"plug now", std::nullopt},
      {"press 0", std::nullopt},
      {"press 16", std::nullopt},
      {"profile 6", std::nullopt},
      {"event 0x10000 1", std::nullopt},
      {"event 1 -1", std::nullopt},
      {"event 0x4000 3 4", std::nullopt},
      {"press 3x", std::nullopt},
      {"status busy", std::nullopt},
      {"reboot", std::nullopt},
      {"report", std::nullopt},
      {"report 0b0", std::nullopt},
      {"report 0x0b", std::nullopt},
      {"report 0b 00", std::nullopt},
      {"report " + std::string(2 * (kMaxRawReport + 1), '0'), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseControlLine(c.line), c.expected) << '"' << c.line << '"';
    if (c.expected) {
      // Compares commands, not text: "press 3" and "event 0x4000 3" parse to the same command, so
      // formatting cannot restore both lines.
      EXPECT_EQ(ParseControlLine(FormatControlLine(*c.expected)), c.expected) << c.line;
    }
  }
}

TEST(FiveProfileControl, PresenceOnChangeOnlyAndNoEventsWhileUnplugged) {
  using Report = ControlOutcome::Report;
  FiveProfileMouse mouse;
  // A new model starts plugged, so this command changes nothing and yields no report.
  EXPECT_EQ(ApplyControl(mouse, {Kind::Plug}).report, Report::None) << "already plugged";
  EXPECT_EQ(ApplyControl(mouse, {Kind::Unplug}).report, Report::Removed);
  EXPECT_FALSE(mouse.State().plugged);
  EXPECT_EQ(ApplyControl(mouse, {Kind::Event, 0x4000, 3}).report, Report::None);
  EXPECT_EQ(ApplyControl(mouse, {Kind::Profile, 2}).report, Report::None);
  EXPECT_EQ(ApplyControl(mouse, {Kind::Report, 0, 0, {0x0B}}).report, Report::None);
  // The profile command sent while unplugged must not have touched the state either.
  EXPECT_EQ(mouse.State().currentProfile, 0);
  EXPECT_EQ(ApplyControl(mouse, {Kind::Plug}).report, Report::Connected);

  // Events go out as the mouse's input reports; raw bytes go out as they are.
  EXPECT_EQ(ApplyControl(mouse, *ParseControlLine("release 3")).input,
            (std::vector<std::uint8_t>{0x0B, 0x00, 0x40, 0x03, 0x01}));
  // The release above is framed as 0x0B, then class 0x4000 and value 0x103, each low byte first. A
  // raw report gets no framing and may be shorter than an event.
  EXPECT_EQ(ApplyControl(mouse, {Kind::Report, 0, 0, {0x0B, 0x01}}).input, (std::vector<std::uint8_t>{0x0B, 0x01}));

  const auto profile = ApplyControl(mouse, {Kind::Profile, 4});
  EXPECT_EQ(profile.report, Report::Input);
  const auto event = wire::five::DecodeEventReport(profile.input);
  ASSERT_TRUE(event);
  EXPECT_EQ(static_cast<int>(event.event.eventClass), 0x3000);
  EXPECT_EQ(event.event.value, 4);
  // Profiles count from 1 in commands and events but from 0 in the state, so 4 is stored as 3.
  EXPECT_EQ(mouse.State().currentProfile, 3);

  ApplyControl(mouse, {Kind::StatusBusy, 3});
  EXPECT_EQ(mouse.State().statusBusyPolls, 3u);
  ApplyControl(mouse, {Kind::StatusFail});
  EXPECT_TRUE(mouse.State().statusFail);
  // Done has to clear both the failure flag and the busy count, which is why both were set before.
  ApplyControl(mouse, {Kind::StatusDone});
  EXPECT_FALSE(mouse.State().statusFail);
  EXPECT_EQ(mouse.State().statusBusyPolls, 0u);
}

// Gives each test its own temporary directory and a FIFO path derived from a state file path;
// neither file is created here.
class ControlFifo : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/fiveprofile-ctl-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fifo_ = ControlPathFor(dir_ + "/mouse.state");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_, fifo_;
};

TEST_F(ControlFifo, CommandsSentArriveInOrderAndJunkIsSkipped) {
  std::string error;
  EXPECT_EQ(SendControl(fifo_, {Kind::Plug}, &error), SendResult::NoReader);
  auto reader = ControlReader::Create(fifo_, &error);
  ASSERT_TRUE(reader) << error;
  struct stat st {};
  ASSERT_EQ(::stat(fifo_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ASSERT_EQ(SendControl(fifo_, {Kind::Unplug}, &error), SendResult::Sent);
  const int fd = ::open(fifo_.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // An overlong line and an unknown command, then a valid one, then the start of a command without
  // its newline.
  const std::string junk = std::string(200, 'x') + "\nreboot\npress 4\nrelea";
  ASSERT_EQ(::write(fd, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
  EXPECT_EQ(reader->ReadAvailable(), (std::vector<ControlCommand>{{Kind::Unplug}, {Kind::Event, 0x4000, 4}}));
  // Completes the "relea" left over from the previous write: the reader must keep an unfinished
  // line between calls to get "release 4", value 0x104.
  ASSERT_EQ(::write(fd, "se 4\n", 5), 5);
  ::close(fd);
  EXPECT_EQ(reader->ReadAvailable(), (std::vector<ControlCommand>{{Kind::Event, 0x4000, 0x104}}));

  reader.reset();
  EXPECT_FALSE(std::filesystem::exists(fifo_)) << "the reader removes its FIFO";
}

TEST_F(ControlFifo, AnythingButAPrivateFifoAtThePathIsRefused) {
  // The mode is already private, so only the file type can be the reason for the refusal.
  const int fd = ::open(fifo_.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  std::string error;
  EXPECT_FALSE(ControlReader::Create(fifo_, &error));
  EXPECT_TRUE(std::filesystem::is_regular_file(fifo_)) << "left in place";
  EXPECT_EQ(SendControl(fifo_, {Kind::Plug}, &error), SendResult::Failed);
}

}  // namespace
