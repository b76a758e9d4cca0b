// Starting programs by argument vector, and the executable name of a process.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sys/Process.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace {

using testing_files::TempDir;

bool WaitForFile(const std::filesystem::path& path) {
  for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return std::filesystem::exists(path);
}

TEST(ProcessTest, APathIsOnlyEverAPath) {
  TempDir dir;
  // A program whose name a shell would read as two commands; it records its arguments.
  const std::filesystem::path program = dir / "run; touch injected";
  testing_files::WriteAll(program, "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/ran\"\n");
  ASSERT_EQ(::chmod(program.c_str(), 0700), 0);

  std::string error;
  ASSERT_TRUE(sys::StartProgram(program, {"$HOME", "a b"}, &error)) << error;
  ASSERT_TRUE(WaitForFile(dir / "ran"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(testing_files::ReadAll(dir / "ran"), "$HOME a b\n");
  std::filesystem::remove(dir / "ran");
  ASSERT_TRUE(sys::ShellOpen(program, &error)) << error;
  EXPECT_TRUE(WaitForFile(dir / "ran"));
  EXPECT_FALSE(std::filesystem::exists(dir / "injected"));
  EXPECT_FALSE(std::filesystem::exists("injected"));

  EXPECT_FALSE(sys::ShellOpen(dir / "missing", &error));
  EXPECT_NE(error.find("missing"), std::string::npos);
  EXPECT_FALSE(sys::StartProgram(dir / "missing", {}, &error));
  sys::CollectEndedPrograms();
}

TEST(ProcessTest, ExecutableNameOfAProcess) {
  EXPECT_EQ(sys::ExecutableNameOfProcess(::getpid()), "test_platform_sys");
  EXPECT_EQ(sys::ExecutableNameOfProcess(0), std::nullopt);
  EXPECT_EQ(sys::ExecutableNameOfProcess(-5), std::nullopt);
}

}  // namespace
