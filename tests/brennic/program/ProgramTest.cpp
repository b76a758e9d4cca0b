// The command lines of brennic and hidlink-sim: help, version, refusals, and a monitor that
// cannot open its display.

#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "BuildVersion.h"
#include "brennic/CommandLine.h"
#include "tests/platform/sys/ProgramRun.h"

namespace {

using brennic::CommandLine;

using Result = test_support::ProgramResult;

// Runs a program of the build with `display` as DISPLAY (unset when null).
Result RunProgram(const std::string& name, const std::vector<std::string>& args, const char* display = nullptr) {
  // The callback either sets or removes DISPLAY, so a null `display` means a program without the
  // variable and not one that inherits the display of the session running the tests.
  return test_support::RunProgramCaptured(std::string(BRENNIC_BIN_DIR) + "/" + name, args, [display] {
    if (display) {
      ::setenv("DISPLAY", display, 1);
    } else {
      ::unsetenv("DISPLAY");
    }
  });
}

TEST(BrennicCommandLine, OnlyTheArgumentOneAndItsOwnFlagsAreTaken) {
  // Rows may stop early: the fields left out take these defaults. {{"1"}, A::kRun, false, "1"}
  // therefore also demands kAuto and no launcher flag.
  struct Case {
    std::vector<std::string> args;
    std::optional<CommandLine::Action> action;  // none: refused
    bool headless = false;
    std::string appArgument = {};
    brennic::InjectorKind injector = brennic::InjectorKind::kAuto;
    bool fromLauncher = false;
  };
  using A = CommandLine::Action;
  // Two rows fix what happens when options meet: "-h" with "--version" gives help, while "--help"
  // with an unknown flag is refused, so a help flag does not excuse a bad one after it.
  const Case cases[] = {
      {{}, A::kRun},
      {{"1"}, A::kRun, false, "1"},
      {{"1x"}, A::kRun, false, "1x"},  // the first character counts
      {{"--headless", "1"}, A::kRun, true, "1"},
      {{"--injector=uinput"}, A::kRun, false, "", brennic::InjectorKind::kUinput},
      {{"--injector=xtest", "1"}, A::kRun, false, "1", brennic::InjectorKind::kXTest},
      {{"--from-launcher"}, A::kRun, false, "", brennic::InjectorKind::kAuto, true},
      {{"--from-launcher=1"}, std::nullopt},
      {{"--injector=evdev"}, std::nullopt},
      {{"--injector"}, std::nullopt},
      {{"--help"}, A::kHelp},
      {{"-h", "--version"}, A::kHelp},
      {{"--version"}, A::kVersion},
      {{"2"}, std::nullopt},
      {{""}, std::nullopt},
      {{"1", "1"}, std::nullopt},
      {{"--frobnicate"}, std::nullopt},
      {{"-1"}, std::nullopt},
      {{"--help", "--frobnicate"}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string joined;
    // The brackets keep an empty argument visible in a failure: {""} prints as "[]", no arguments
    // at all as nothing.
    for (const std::string& a : c.args) joined += "[" + a + "]";
    std::string error;
    const std::optional<CommandLine> line = brennic::ParseCommandLine(c.args, &error);
    // This has to be an ASSERT: the code below dereferences both `line` and `c.action`, which is
    // valid only once both are known to be present or both absent.
    ASSERT_EQ(line.has_value(), c.action.has_value()) << joined << " " << error;
    if (!line) {
      // A refusal must come with a text, since the caller has nothing else to show the user.
      EXPECT_FALSE(error.empty()) << joined;
      continue;
    }
    EXPECT_EQ(line->action, *c.action) << joined;
    EXPECT_EQ(line->headless, c.headless) << joined;
    EXPECT_EQ(line->appArgument, c.appArgument) << joined;
    EXPECT_EQ(line->injector, c.injector) << joined;
    EXPECT_EQ(line->fromLauncher, c.fromLauncher) << joined;
  }
}

TEST(ProgramFlags, HelpVersionAndRefusals) {
  const std::string version = build_info::kVersion;
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int status;
    std::string out;  // found in the standard output
    std::string err;  // found in the error output
  };
  // A refusal ends with status 2 and puts its reason, then the usage, on the error output. In the
  // last row the state path does not exist either, yet the message has to be about the command
  // "fly".
  const Case cases[] = {
      {"brennic", {"--help"}, 0, "usage: brennic", ""},
      {"brennic", {"--version"}, 0, "brennic " + version + "\n", ""},
      {"brennic", {"--frobnicate"}, 2, "", "unknown option: --frobnicate\nusage: brennic"},
      {"brennic", {"2"}, 2, "", "unknown argument: 2\nusage: brennic"},
      {"hidlink-sim", {"--help"}, 0, "usage: hidlink-sim", ""},
      {"hidlink-sim", {"--version"}, 0, "hidlink-sim " + version + "\n", ""},
      {"hidlink-sim", {"--frobnicate", "plug"}, 2, "", "unknown option: --frobnicate\nusage: hidlink-sim"},
      {"hidlink-sim", {"--state"}, 2, "", "--state needs a PATH\nusage: hidlink-sim"},
      {"hidlink-sim", {"--state", "/nonexistent/x", "fly"}, 2, "", "not a command: fly\nusage: hidlink-sim"},
  };
  for (const Case& c : cases) {
    const Result r = RunProgram(c.program, c.args);
    const std::string what = c.program + " " + (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(r.status, c.status) << what << "\n" << r.err;
    // An empty expectation is found at position 0 of whatever was printed, so these two searches
    // prove nothing for it. The checks below close that gap by demanding that the stream is really
    // empty.
    EXPECT_NE(r.out.find(c.out), std::string::npos) << what << "\n" << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << what << "\n" << r.err;
    if (c.out.empty()) {
      EXPECT_EQ(r.out, "") << what;
    }
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << what;
    }
  }
}

// Without arguments the monitor would normally run on, so this also shows that it ends by itself
// with status 1 when the display cannot be opened.
TEST(ProgramFlags, WithoutADisplayTheMonitorSaysSoAndEnds) {
  struct Case {
    const char* display;
    const char* said;
  };
  // No server listens on display 9999 of this machine.
  for (const Case& c : {Case{nullptr, "brennic: cannot open display \"\"\n"},
                        Case{":9999", "brennic: cannot open display \":9999\"\n"}}) {
    const Result r = RunProgram("brennic", {}, c.display);
    EXPECT_EQ(r.status, 1) << r.err;
    // Compared whole, not searched: a second diagnostic line beside the expected one would fail
    // the test. With DISPLAY unset the name between the quotes is empty.
    EXPECT_EQ(r.err, c.said);
  }
}

}  // namespace
