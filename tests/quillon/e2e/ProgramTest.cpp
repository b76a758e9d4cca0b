// quillon as a program: command line, scripts, screenshots, and the overview's road of one
// change from a click to the words on the simulated devices.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/gdi/ImageCodec.h"
#include "quillon/device/ctl/SimFirmware.h"
#include "sim/StateFile.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadFd(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

Result RunQuillon(const std::vector<std::string>& args, const std::string& configHome) {
  const char* bin = std::getenv("QUILLON_BIN_DIR");
  const std::string program = std::string(bin ? bin : ".") + "/quillon";
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    // The desktop settings of the run stay in the test's own folder.
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Result r;
  r.out = ReadFd(out[0]);
  r.err = ReadFd(err[0]);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class ProgramTest : public ::testing::Test {
protected:
  std::string Path(const std::string& name) { return (dir_ / name).string(); }
  std::string Script(const std::string& text) {
    const std::string file = Path("script" + std::to_string(++scripts_) + ".txt");
    std::ofstream(file) << text;
    return "--script=" + file;
  }
  Result Run(std::vector<std::string> args) { return RunQuillon(args, Path("config")); }
  sim::TxRxState Devices() {
    std::string error;
    auto state = sim::LoadTxRxState(Path("devices.state"), device::SimulatedFirmware().defaults, &error);
    EXPECT_TRUE(state) << error;
    return state.value_or(sim::TxRxState{});
  }
  testing_files::TempDir dir_;
  int scripts_ = 0;
};

TEST_F(ProgramTest, RoadOfOneChangeFromAScript) {
  const Result r = Run({"--simulate=" + Path("devices.state"), "--headless",
                        Script("wait 3500\n"      // both devices found and read
                               "click 555 437\n"  // "前进"
                               "move 550 621\n"   // "办公功能键"
                               "click 670 647\n"  // "复制"
                               "click 636 682\n"  // "应用"
                               "wait 6000\n"      // the write, the pause, then the message
                               "screenshot " +
                               Path("after.png") +
                               "\n"
                               "key Enter\n"  // "成功写入设备!" answered
                               "wait 300\n"
                               "quit\n")});
  ASSERT_EQ(r.status, 0) << r.err;
  const sim::TxRxState devices = Devices();
  EXPECT_EQ(devices.tx.words[20], 0x0201);
  EXPECT_EQ(devices.tx.words[21], 0x0600);
  EXPECT_EQ(devices.tx.words[10], 0x5A3C);
  EXPECT_EQ(devices.tx.plainCommits, 2);
  EXPECT_EQ(devices.rx.words[31], 0x5A4D);
  EXPECT_TRUE(std::filesystem::exists(Path("after.png")));
}

TEST_F(ProgramTest, AScreenshotAfterAGivenTime) {
  const Result r = Run({"--simulate", "--headless", "--screenshot=" + Path("shot.png"), "--exit-after=300"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Path("shot.png") + "\n");
  auto bytes = gdi::ReadFileBytes(Path("shot.png"));
  ASSERT_TRUE(bytes);
  auto png = gdi::DecodePng(*bytes);
  ASSERT_TRUE(png);
  ASSERT_EQ(png->surface->Width(), 1000);
  ASSERT_EQ(png->surface->Height(), 750);
  EXPECT_EQ(png->surface->At(2, 2) >> 24, 0u);  // outside the shape
  EXPECT_EQ(png->surface->At(500, 400) >> 24, 0xFFu);
}

TEST_F(ProgramTest, HelpNamesTheBackendARunWouldUse) {
  const Result r = Run({"--help", "--headless"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: quillon", 0), 0u);
  EXPECT_NE(r.out.find("\nbackend: headless\n"), std::string::npos);
}

TEST_F(ProgramTest, BadCommandLinesAndScriptLinesFailWithTheirReason) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--headless", "--frobnicate"}, 2, "unknown argument: --frobnicate"},
      {{"--headless", "--screenshot=" + Path("x.png")}, 2, "--screenshot needs --exit-after"},
      {{"--simulate", "--headless", Script("wait 10\nmove 1 2\nfly 3 4\n")}, 2, "line 3: unknown action 'fly'"},
      {{"--simulate", "--headless", Script("wait 10\nscreenshot /nonexistent/folder/x.png\nquit\n")},
       1,
       "script line 2: cannot write /nonexistent/folder/x.png"},
      {{"--simulate", "--headless", "--script=" + Path("missing.txt")}, 2, "cannot read the script"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
