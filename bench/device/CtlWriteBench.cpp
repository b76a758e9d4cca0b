// A mouse write (55 words) and a receiver write (33 words) through quillonctl on the
// simulator with the real clock, against the floor the protocol itself sets: the sum of its
// waits. The ratio counter is what matters; the devices are paced, so the floor is the
// bound any implementation meets.

#include "quillon/device/ImageFile.h"
#include "quillon/device/Protocol.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace device;

// Words 9..63 at 30 + 10 ms, their read-back at 5 + 5 ms, the marker and the commit at 30 ms.
constexpr int kTxFloorMs = 55 * (kWriteWaitMs + kTxWordExtraWaitMs) + 55 * 2 * kQueryWaitMs + 2 * kWriteWaitMs;
// Words 31..63 at 30 ms, read-back of 32..62 at 5 + 5 ms, the marker at 30 ms.
constexpr int kRxFloorMs = 33 * kWriteWaitMs + 31 * 2 * kQueryWaitMs + kWriteWaitMs;

bool RunCtl(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = QUILLONCTL_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_CtlWriteTxAndRx(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("bench-device-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string stateFile = (dir / "devices.state").string();
  const std::string txFile = (dir / kTxImageFileName).string();
  const std::string rxFile = (dir / kRxImageFileName).string();
  Image rx{};
  BuildRxImage(rx, "Wireless Receiver", "www.example.com");
  if (!WriteImageFile(txFile, DefaultTxImage()) || !WriteImageFile(rxFile, rx)) {
    state.SkipWithError("cannot write the image files");
    return;
  }
  const std::string simulate = "--simulate=" + stateFile;
  double totalMs = 0;
  for (auto _ : state) {
    fs::remove(stateFile);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = RunCtl({simulate, "write", "tx", txFile}) && RunCtl({simulate, "write", "rx", rxFile});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!ok) {
      state.SkipWithError("quillonctl failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    totalMs += std::chrono::duration<double, std::milli>(elapsed).count();
  }
  fs::remove_all(dir);
  const double floorMs = kTxFloorMs + kRxFloorMs;
  state.counters["floor_ms"] = floorMs;
  if (state.iterations() > 0) state.counters["ratio"] = totalMs / state.iterations() / floorMs;
}
BENCHMARK(BM_CtlWriteTxAndRx)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
