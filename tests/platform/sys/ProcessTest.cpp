// Starting programs by argument vector, and the executable name of a process.

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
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

// The "Name:\tvalue" lines of a /proc/PID/status text.
std::map<std::string, std::string> StatusFields(const std::string& text) {
  std::map<std::string, std::string> fields;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const auto value = line.find_first_not_of(" \t", colon + 1);
    fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
  }
  return fields;
}

TEST(ProcessTest, AStartedProgramTakesNoSignalStateAndNoSessionFromItsStarter) {
  TempDir dir;
  // The child reports its own signal state and session as the kernel sees them.
  const std::filesystem::path program = dir / "report";
  testing_files::WriteAll(program, "#!/bin/sh\nexec cat /proc/self/status > \"$(dirname \"$0\")/status\"\n");
  ASSERT_EQ(::chmod(program.c_str(), 0700), 0);

  // The starter blocks the session's end signals, as a program that waits for them on one
  // thread does, and ignores one more.
  sigset_t ends, before;
  sigemptyset(&ends);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ends, s);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &ends, &before), 0);
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGUSR2, &ignore, &old), 0);
  std::string error;
  const bool started = sys::StartProgram(program, {}, &error);
  ::sigaction(SIGUSR2, &old, nullptr);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ASSERT_TRUE(started) << error;

  ASSERT_TRUE(WaitForFile(dir / "status"));
  std::map<std::string, std::string> status;
  for (int i = 0; i < 500 && !status.contains("NSsid"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    status = StatusFields(testing_files::ReadAll(dir / "status"));
  }
  // The standard signals, 1..31; the C library keeps the real-time ones above for itself.
  auto standard = [](const std::string& hexMask) { return std::stoull(hexMask, nullptr, 16) & 0x7FFFFFFFull; };
  EXPECT_EQ(standard(status["SigBlk"]), 0u) << status["SigBlk"];
  EXPECT_EQ(standard(status["SigIgn"]), 0u) << status["SigIgn"];
  ASSERT_TRUE(status.contains("NSsid"));
  EXPECT_NE(status["NSsid"], std::to_string(::getsid(0))) << "the child stayed in the starter's session";
  EXPECT_EQ(status["NSsid"], status["NSpgid"]) << "the child leads a session of its own";
  sys::CollectEndedPrograms();
}

TEST(ProcessTest, ExecutableNameOfAProcess) {
  EXPECT_EQ(sys::ExecutableNameOfProcess(::getpid()), "test_platform_sys");
  EXPECT_EQ(sys::ExecutableNameOfProcess(0), std::nullopt);
  EXPECT_EQ(sys::ExecutableNameOfProcess(-5), std::nullopt);
}

TEST(ProcessTest, AWindowsProgramIsKnownByTheFileNameItsCommandLineBeginsWith) {
  const struct {
    const char* commandLine;
    std::optional<std::string> program;
  } cases[] = {
      {"Z:\\games\\shooter\\game.exe", "game.exe"},
      {"C:\\Program Files\\Game\\Game.EXE -windowed", "Game.EXE"},
      {"\"C:\\Program Files\\Game\\game.exe\" -windowed", "game.exe"},
      {"c:\\game.exe", "game.exe"},
      {"\\\\server\\share\\game.exe", "game.exe"},
      {"C:\\games\\game.exer", std::nullopt},
      {"C:\\games\\tools.exe.d\\game.exe", "game.exe"},
      {"C:\\.exe", std::nullopt},
      {"/usr/bin/wine64-preloader", std::nullopt},
      {"/opt/games/game.exe", std::nullopt},  // a Linux path: the executable decides
      {"game.exe", std::nullopt},
      {"C:games\\game.exe", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sys::WindowsProgramOfCommandLine(c.commandLine), c.program) << c.commandLine;
}

TEST(ProcessTest, AProcessStartedAsAWindowsProgramIsKnownByItsName) {
  // As Wine's loader sets it: the first argument is the Windows path.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl("/bin/sleep", "Z:\\games\\shooter\\game.exe", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::optional<std::string> name;
  for (int i = 0; i < 200 && name != "game.exe"; ++i) {
    name = sys::ProgramNameOfProcess(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(name, "game.exe");
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(sys::ProgramNameOfProcess(::getpid()), "test_platform_sys");
}

}  // namespace
