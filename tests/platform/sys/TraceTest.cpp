// A trace channel: its switch from the environment, lines and reports only when on, diagnostics
// always, and traces sent to a stream a tool chose.

#include "platform/sys/Trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

constexpr const char* kVariable = "QUILLON_TEST_TRACE";

TEST(TraceChannel, TheEnvironmentSwitchesTracesButNeverDiagnostics) {
  struct Case {
    const char* value;  // null: unset
    bool on;
  };
  // A variable that is set but empty, or holds 0, counts as off just like an unset one.
  const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
  const std::uint8_t report[] = {0x04, 0xAB};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) {
      ::setenv(kVariable, c.value, 1);
    } else {
      ::unsetenv(kVariable);
    }
    // The channel reads its switch when it is built, so the variable has to be set before this
    // line.
    sys::TraceChannel channel("tool", kVariable);
    EXPECT_EQ(channel.On(), c.on);
    ::testing::internal::CaptureStderr();
    channel.Diagnostic("cannot open x");
    channel.Line("step 1");
    channel.Report("set", report);
    channel.Printf("raw %d\n", 7);
    // Printf adds neither the channel's name nor a line end, while a report becomes its label and
    // the bytes in lower-case hex.
    const std::string expected =
        c.on ? "tool: cannot open x\ntool: step 1\ntool: set 04 ab\nraw 7\n" : "tool: cannot open x\n";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected);
  }
  ::unsetenv(kVariable);
}

TEST(TraceChannel, TracesGoToTheChosenStreamAndTheSwitchIsReadAgainOnRequest) {
  ::unsetenv(kVariable);
  sys::TraceChannel channel("tool", kVariable);
  std::ostringstream out;
  // A chosen stream turns traces on although the variable is unset. Diagnostics do not follow it:
  // they still go to standard error.
  channel.SetOutput(&out);
  ::testing::internal::CaptureStderr();
  const std::uint8_t report[] = {0x0A};
  channel.Report("get", report, sys::HexCase::kUpper);
  channel.Diagnostic("gone");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tool: gone\n");
  EXPECT_EQ(out.str(), "tool: get 0A\n");

  // Without a stream the channel falls back to the switch as it was last read, which is off here.
  channel.SetOutput(nullptr);
  EXPECT_FALSE(channel.On());
  ::setenv(kVariable, "1", 1);
  EXPECT_FALSE(channel.On()) << "read once until asked again";
  channel.ReadSwitch();
  EXPECT_TRUE(channel.On());
  ::unsetenv(kVariable);
}

}  // namespace
