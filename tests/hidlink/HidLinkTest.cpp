// libhidlink.so as the tray monitor uses it: loaded with dlopen, the simulated mouse behind it,
// messages collected by a registered poster.

#include "hidlink/hidlink.h"
#include "sim/FiveProfileControl.h"
#include "sim/FiveProfileMouse.h"
#include "tests/hidlink/PostedInbox.h"
#include "tests/platform/hid/FakeHidrawIoctl.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <vector>

// POSIX leaves this declaration to the program. RunTool hands it to the child, which is how the
// HIDLINK_ variables set in SetUp reach the tool.
extern char** environ;

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace sim::five;

using namespace hidlink_test;

// The library's entry points as dlsym finds them. A name that is not exported leaves its pointer
// null, which the export test checks.
struct Library {
  void* handle = nullptr;
  HidLink_SetPosterFn setPoster = nullptr;
  Open_DevMonitorFn openMonitor = nullptr;
  Close_DevMonitorFn closeMonitor = nullptr;
  Open_FeatureDeviceFn openDevice = nullptr;
  Close_FeatureDeviceFn closeDevice = nullptr;
  SetFeatureFn setFeature = nullptr;
  GetFeatureFn getFeature = nullptr;
};

std::string BinDir() {
  const char* dir = std::getenv("QUILLON_BIN_DIR");
  return dir ? dir : ".";
}

class HidLink : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // RTLD_NOW makes an unresolved symbol fail here rather than at some later call, and RTLD_LOCAL
    // keeps the library's symbols out of the lookup of libraries loaded afterwards.
    lib_.handle = ::dlopen((BinDir() + "/libhidlink.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_.handle, nullptr) << ::dlerror();
    const auto bind = [](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib_.handle, name));
    };
    bind(lib_.setPoster, "HidLink_SetPoster");
    bind(lib_.openMonitor, "Open_DevMonitor");
    bind(lib_.closeMonitor, "Close_DevMonitor");
    bind(lib_.openDevice, "Open_FeatureDevice");
    bind(lib_.closeDevice, "Close_FeatureDevice");
    bind(lib_.setFeature, "SetFeature");
    bind(lib_.getFeature, "GetFeature");
  }

  // The library is loaded once for the suite, so each test gets its own state file and an empty
  // inbox. The backend is set to the simulator every time because the hidraw test changes that
  // variable in the same process.
  void SetUp() override {
    ASSERT_NE(lib_.handle, nullptr);
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/hidlink-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    state_ = dir_ + "/mouse.state";
    ::setenv("HIDLINK_BACKEND", "sim", 1);
    ::setenv("HIDLINK_SIM_STATE", state_.c_str(), 1);
    TheInbox().Clear();
    lib_.setPoster(&Post);
  }

  void TearDown() override {
    if (lib_.handle) {
      // The monitor and the device are closed before the directory goes, since the simulated mouse
      // keeps its state file there.
      lib_.closeMonitor();
      lib_.closeDevice();
    }
    std::filesystem::remove_all(dir_);
  }

  bool Set(Bytes report) { return lib_.setFeature(report.data(), static_cast<int>(report.size())) != 0; }
  std::optional<Bytes> Get(std::uint8_t command, std::size_t length) {
    // Only byte 0 is filled in, to name the report; length must be at least 1. A refused read
    // gives nullopt, not a zeroed buffer.
    Bytes r(length, 0);
    r[0] = command;
    if (!lib_.getFeature(r.data(), static_cast<int>(r.size()))) return std::nullopt;
    return r;
  }
  std::uint8_t Status() {
    auto r = Get(kCmdSelect, kShortLength);
    // A failed read comes back as 0, so a test expecting kStatusDone fails instead of
    // dereferencing an empty result.
    return r ? (*r)[1] : 0;
  }
  // The line must parse, as the result is dereferenced unchecked. A failed assertion here leaves
  // only this helper; the calling test runs on.
  void Control(std::string_view line) {
    std::string error;
    ASSERT_EQ(sim::SendControl(sim::ControlPathFor(state_), *sim::ParseControlLine(line), &error),
              sim::SendResult::Sent)
        << line << ": " << error;
  }
  // Returns the tool's exit code, or -1 when it could not be started or was ended by a signal.
  int RunTool(std::vector<std::string> args) {
    const std::string tool = BinDir() + "/hidlink-sim";
    args.insert(args.begin(), tool);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (::posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  sim::FiveProfileState SavedState() {
    // A second mouse loads the file, so the tests check what was really saved and not what the
    // library holds in memory.
    sim::FiveProfileMouse mouse;
    EXPECT_TRUE(mouse.Load(state_));
    return mouse.State();
  }

  // The length must be at least that of head, which is copied without a check; the rest stays
  // zero.
  static Bytes Report(std::size_t length, std::initializer_list<std::uint8_t> head) {
    Bytes r(length, 0);
    std::copy(head.begin(), head.end(), r.begin());
    return r;
  }

  static inline Library lib_;
  std::string dir_, state_;
};

TEST_F(HidLink, ExportsTheCFunctionsAndNothingOfItsInsides) {
  EXPECT_NE(lib_.setPoster, nullptr);
  EXPECT_NE(lib_.openMonitor, nullptr);
  EXPECT_NE(lib_.closeMonitor, nullptr);
  EXPECT_NE(lib_.openDevice, nullptr);
  EXPECT_NE(lib_.closeDevice, nullptr);
  EXPECT_NE(lib_.setFeature, nullptr);
  EXPECT_NE(lib_.getFeature, nullptr);
  // These are the mangled names of hidlink::Bridge::Instance() and
  // sim::FiveProfileMouse::Serialize() const. Finding either would mean that C++ internals leak
  // out of the library.
  EXPECT_EQ(::dlsym(lib_.handle, "_ZN7hidlink6Bridge8InstanceEv"), nullptr);
  EXPECT_EQ(::dlsym(lib_.handle, "_ZNK3sim16FiveProfileMouse9SerializeEv"), nullptr);
}

TEST_F(HidLink, SettingsCommandsReachTheSimulatedMouse) {
  ASSERT_EQ(lib_.openDevice(), 1);
  const auto identity = Get(kCmdIdentity, kIdentityLength);
  ASSERT_TRUE(identity);
  EXPECT_EQ((*identity)[2], 0x12);
  EXPECT_EQ((*identity)[4], 1);

  // Read side: select, then read what was selected.
  ASSERT_TRUE(Set(Report(3, {4, 2, kSelectButtons})));
  EXPECT_EQ(Status(), kStatusDone);
  const auto buttons = Get(kCmdButtons, kButtonsLength);
  ASSERT_TRUE(buttons);
  EXPECT_EQ((*buttons)[3 + 3 * 14], 16);
  ASSERT_TRUE(Set(Report(3, {4, 2, 14})));
  const auto macro = Get(kCmdMacro, kMacroLength);
  ASSERT_TRUE(macro);
  EXPECT_EQ((*macro)[29], 2);
  EXPECT_FALSE(Get(kCmdPerformance, kPerformanceLength)) << "performance was not selected";

  // Write side.
  const Bytes perf = Report(kPerformanceLength, {6, 40, 3, 20, 20, 0x1F});
  ASSERT_TRUE(Set(perf));
  ASSERT_TRUE(Set(Report(3, {5, 3, 3})));
  ASSERT_TRUE(Set(Report(6, {8, 6, 2, 1, 9, 0})));
  ASSERT_TRUE(Set(Report(3, {14, 3, 1})));
  ASSERT_TRUE(Set(Report(3, {4, 3, kSelectPerformance})));
  // The select just before this read is needed: the same read was refused above while something
  // else was selected.
  EXPECT_EQ(Get(kCmdPerformance, kPerformanceLength), perf);
  EXPECT_EQ((*Get(kCmdProfile, kShortLength))[2], 3);
  EXPECT_EQ((*Get(kCmdOtgSpeed, kOtgLength))[2], 2);

  // The state file tells a test exactly what was written, in order.
  const auto saved = SavedState();
  using W = sim::FiveProfileState::WriteRecord;
  // The log holds the seven accepted writes and no reads. For command 4 a record keeps bytes 1 and
  // 2 of the report, so {4, 2, 14} is logged as it was sent; for the others it keeps byte 2 and a
  // zero, so {14, 3, 1} becomes {14, 1, 0}.
  EXPECT_EQ(saved.writeLog,
            (std::vector<W>{{4, 2, 32}, {4, 2, 14}, {6, 3, 0}, {5, 3, 0}, {8, 2, 0}, {14, 1, 0}, {4, 3, 16}}));
  EXPECT_EQ(saved.hostState, 1);
  EXPECT_EQ(saved.currentProfile, 3);
  EXPECT_EQ(saved.reads.at(kCmdIdentity), 1u);
}

TEST_F(HidLink, PresenceAndEventsReachThePosterInOrder) {
  ASSERT_EQ(lib_.openMonitor(kWindow, kEventMessage, kPresenceMessage), 1);
  ASSERT_EQ(lib_.openDevice(), 1);
  EXPECT_TRUE(TheInbox().Now().empty()) << "nothing is posted for the state at start";

  Control("unplug");
  // WaitFor counts everything since SetUp cleared the inbox, not just new messages, which is why
  // the next wait asks for 2.
  ASSERT_EQ(TheInbox().WaitFor(1).size(), 1u);
  EXPECT_FALSE(Set(Report(3, {14, 3, 1})));
  EXPECT_EQ(lib_.openDevice(), 0);

  Control("press 3");  // an unplugged mouse reports nothing
  Control("plug");
  ASSERT_EQ(TheInbox().WaitFor(2).size(), 2u);
  EXPECT_FALSE(Set(Report(3, {14, 3, 1}))) << "the old handle died with the removal";
  ASSERT_EQ(lib_.openDevice(), 1);
  EXPECT_TRUE(Set(Report(3, {14, 3, 1})));

  Control("press 3");
  Control("release 3");
  Control("event 0x1000 255");
  Control("profile 2");
  Control("plug");  // no change, nothing posted
  Control("event 0xC000 0x0A0A");
  // A release is the button number with 0x100 added, so button 3 gives 0x103. The press made while
  // unplugged and the second plug have no entry here.
  const std::vector<Posted> expected = {Presence(false),      Presence(true),     Event(0x4000, 3),
                                        Event(0x4000, 0x103), Event(0x1000, 255), Event(0x3000, 2),
                                        Event(0xC000, 0x0A0A)};
  // The last event is sent after the redundant plug, so a message wrongly posted for that plug
  // would sit before it and break the comparison. No extra waiting is needed to show that nothing
  // came.
  EXPECT_EQ(TheInbox().WaitFor(expected.size()), expected);
  // The same switch appears as 2 in the posted event and as 1 in the profile report, so the two
  // values cannot be compared directly.
  EXPECT_EQ((*Get(kCmdProfile, kShortLength))[2], 1) << "the mouse switched itself to profile 2";
}

TEST_F(HidLink, InputReportsThatAreNoEventsAreDroppedWithATraceLine) {
  // The simulated mouse's reports go through the decoder the hidraw node's reports go through.
  ::setenv("HIDLINK_TRACE", "1", 1);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(lib_.openMonitor(kWindow, kEventMessage, kPresenceMessage), 1);
  Control("report 0b004003");    // one byte short
  Control("report 0c00400300");  // another report id
  Control("report 0b00900100");  // a class the mouse does not have
  Control("report 0b00400200");  // button 2, as the mouse sends it
  // The valid report is sent last. Had one of the bad ones been posted, it would be first in the
  // inbox and the comparison below would fail.
  const auto posted = TheInbox().WaitFor(1);
  lib_.closeMonitor();  // its thread has written every line once this returns
  ::unsetenv("HIDLINK_TRACE");
  const std::string trace = ::testing::internal::GetCapturedStderr();

  // Class and value follow the id byte, low byte first: 00 40 is 0x4000 and 02 00 is button 2.
  EXPECT_EQ(posted, (std::vector<Posted>{Event(0x4000, 2)})) << "only the event reached the monitor";
  for (const char* line :
       {"hidlink: sim input dropped, shorter than an event report: 0b 00 40 03\n",
        "hidlink: sim input dropped, not the event report id: 0c 00 40 03 00\n",
        "hidlink: sim input dropped, unknown event class: 0b 00 90 01 00\n", "hidlink: sim input: 0b 00 40 02 00\n"}) {
    EXPECT_NE(trace.find(line), std::string::npos) << line << "in:\n" << trace;
  }
}

TEST_F(HidLink, CloseDevMonitorStopsDeliveryAndTheMonitorCanRestart) {
  ASSERT_EQ(lib_.openMonitor(kWindow, kEventMessage, kPresenceMessage), 1);
  lib_.closeMonitor();
  std::string error;
  // NoReader shows that nobody listens on the control path any more, which proves the stop without
  // waiting for a message that must not come.
  EXPECT_EQ(sim::SendControl(sim::ControlPathFor(state_), {sim::ControlCommand::Kind::Unplug}, &error),
            sim::SendResult::NoReader);

  ASSERT_EQ(lib_.openMonitor(kWindow, kEventMessage, kPresenceMessage), 1);
  Control("press 1");
  EXPECT_EQ(TheInbox().WaitFor(1), (std::vector<Posted>{Event(0x4000, 1)}));
}

TEST_F(HidLink, ToolTalksToARunningMouseAndEditsTheStateOfAnIdleOne) {
  ASSERT_EQ(lib_.openMonitor(kWindow, kEventMessage, kPresenceMessage), 1);
  EXPECT_EQ(RunTool({"press", "5"}), 0);
  EXPECT_EQ(TheInbox().WaitFor(1), (std::vector<Posted>{Event(0x4000, 5)}));
  EXPECT_EQ(RunTool({"press", "16"}), 2) << "usage error";
  // From here no mouse is running, so the tool can only work on the state file: plug and unplug
  // succeed there, while a press has nobody to act on it and exits with 1.
  lib_.closeMonitor();

  EXPECT_EQ(RunTool({"press", "5"}), 1) << "no mouse runs to press a button on";
  EXPECT_EQ(RunTool({"unplug"}), 0);
  EXPECT_FALSE(SavedState().plugged);
  EXPECT_EQ(lib_.openDevice(), 0) << "the next run starts unplugged";
  // The path given here is the one HIDLINK_SIM_STATE already names, so this covers the option form
  // on the same file.
  EXPECT_EQ(RunTool({"--state", state_, "plug"}), 0);
  EXPECT_EQ(lib_.openDevice(), 1);
}

TEST_F(HidLink, MalformedBuffersNeverCrash) {
  ASSERT_EQ(lib_.openDevice(), 1);
  EXPECT_EQ(lib_.setFeature(nullptr, 3), 0);
  EXPECT_EQ(lib_.getFeature(nullptr, 3), 0);
  Bytes big(5000, 5);
  // The buffer holds 5000 bytes, so even 4097 would fit in it; the refusal has to come from the
  // library's own check of the length.
  for (int length : {0, -1, INT_MIN, 4097}) {
    EXPECT_EQ(lib_.setFeature(big.data(), length), 0) << length;
    EXPECT_EQ(lib_.getFeature(big.data(), length), 0) << length;
  }
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(1);
  const std::uint8_t commands[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 14, 0x2A, 0xFF};
  for (std::uint8_t command : commands) {
    for (std::size_t length = 1; length <= 1100; ++length) {
      // Exact-size heap buffers, so a write past the end shows under the sanitizers.
      Bytes set(length), get(length);
      for (auto& b : set) b = static_cast<std::uint8_t>(random());
      // Byte 0 is set after the random fill, so each of the 13 commands is tried at each of the
      // 1100 lengths.
      set[0] = get[0] = command;
      (void)lib_.setFeature(set.data(), static_cast<int>(length));
      (void)lib_.getFeature(get.data(), static_cast<int>(length));
    }
  }
  // The results above are ignored because some of the random reports may be valid. What counts is
  // getting here with a mouse that still replies.
  EXPECT_EQ(Get(kCmdIdentity, kIdentityLength).has_value(), true) << "the mouse still answers";
}

TEST_F(HidLink, OnHidrawAFeatureReplyShorterThanTheReportIsAFailedRead) {
  // The real backend on a stand-in node; this executable answers the hidraw ioctls.
  ::setenv("HIDLINK_BACKEND", "hidraw", 1);
  ::setenv("HIDLINK_HIDRAW", "/dev/null", 1);
  ASSERT_EQ(lib_.openDevice(), 1);
  struct Case {
    const char* what;
    Bytes reply;
    bool ok;
  };
  // A reply one byte short must fail as an empty one does, or the caller would take its own zero
  // in the last byte for data from the device.
  const Case cases[] = {
      {"empty reply", {}, false},
      {"two bytes", {kCmdSelect, kStatusDone}, false},
      {"whole report", {kCmdSelect, kStatusBusy, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake_hidraw::PlanReply(c.reply);
    const auto read = Get(kCmdSelect, kShortLength);
    EXPECT_EQ(read.has_value(), c.ok);
    if (c.ok && read) {
      EXPECT_EQ(*read, c.reply);
    }
  }
  // The planned reply is shared by the whole process, so it is cleared before other tests run.
  fake_hidraw::Reset();
  lib_.closeDevice();
  ::unsetenv("HIDLINK_HIDRAW");
}

}  // namespace
