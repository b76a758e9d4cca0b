/*
 * Gives a test its own temporary directory and runs the command-line tool against a simulated
 * device pair stored in a file there. Run captures the output and the slept time, Plan edits the
 * stored state to prepare faults, and State reads back what a command left behind. Since state
 * passes between runs through the file, several commands in one test build on each other.
 */
#pragma once
// quillonctl run in-process on a simulator state file of its own, on a manual clock.

#include "quillon/device/ImageFile.h"
#include "quillon/ctl/Ctl.h"
#include "quillon/ctl/SimFirmware.h"
#include "sim/StateFile.h"
#include "sim/TxRxBackend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace testing_ctl {

namespace fs = std::filesystem;
using device::Image;

class CtlTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's directories.
    dir = fs::temp_directory_path() /
          ("ctl-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    state = (dir / "devices.state").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  int Run(std::vector<std::string> args, bool simulate = true) {
    if (simulate) args.insert(args.begin(), "--simulate=" + state);
    // Output and sleeps are cleared first, so after a run they describe that run alone.
    out.str({});
    err.str({});
    clock.ClearSleeps();
    return device::RunCtl(args, out, err, clock);
  }
  sim::TxRxState State() {
    std::string error;
    auto s = sim::LoadTxRxState(state, device::SimulatedFirmware().defaults, &error);
    EXPECT_TRUE(s) << error;
    return s.value_or(sim::TxRxState{});
  }
  void Plan(const std::function<void(sim::TxRxState&)>& change) {
    sim::TxRxState s = State();
    change(s);
    ASSERT_TRUE(sim::SaveTxRxState(state, s, nullptr));
  }
  std::string ImageFile(const Image& image) {
    const std::string path = (dir / device::kTxImageFileName).string();
    EXPECT_TRUE(device::WriteImageFile(path, image));
    return path;
  }
  int ErrLines() const {
    const std::string e = err.str();
    return static_cast<int>(std::count(e.begin(), e.end(), '\n'));
  }

  fs::path dir;
  std::string state;
  std::ostringstream out, err;
  sys::ManualClock clock;
};

}  // namespace testing_ctl
