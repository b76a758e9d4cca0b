/*
 * Runs one table of command lines through the common option handler and compares its status,
 * standard output and standard error. No status means that the tool goes on with its work, 0 that
 * help or version was printed, 2 that an option was refused with the usage on standard error. The
 * tool's own options are passed in, so --check is not taken for an unknown one.
 */
#include "platform/sys/ToolFlags.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BuildVersion.h"

namespace {

TEST(ToolFlags, HelpVersionAndUnknownOptionsEndTheProgram) {
  constexpr std::string_view kOwn[] = {"--check"};
  struct Case {
    std::vector<std::string> args;
    std::optional<int> status;
    std::string out;
    std::string err;
  };
  const std::string usage = "usage: tool [--check] FILE\n";
  const Case cases[] = {
      {{"file.png"}, std::nullopt, "", ""},
      {{"--check", "dir"}, std::nullopt, "", ""},
      {{"--help"}, 0, usage, ""},
      {{"file.png", "-h"}, 0, usage, ""},
      {{"--version"}, 0, std::string("tool ") + build_info::kVersion + "\n", ""},
      {{"--frobnicate", "--help"}, 0, usage, ""},  // help wins over what it explains
      {{"--frobnicate", "file.png"}, 2, "", "tool: unknown option '--frobnicate'\n" + usage},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    // The pointers borrow from c.args, which outlives the call; the cast only fits them to the
    // element type of argv.
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const std::optional<int> status = sys::AnswerToolFlags(argv, "tool", usage, kOwn);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.args[0];
    EXPECT_EQ(out, c.out) << c.args[0];
    EXPECT_EQ(err, c.err) << c.args[0];
  }
}

}  // namespace
