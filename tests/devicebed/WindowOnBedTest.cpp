// The configuration window on the real device paths, headless.
#include "quillon/ctl/SimFirmware.h"
#include "tests/devicebed/SimDevices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace devicebed {
namespace {

// Long enough for the window's first rescan (1.2 s of quiet) and the receiver's read.
constexpr const char* kRunMs = "5000";

TEST(WindowOnBed, ADeviceTheUserMayNotOpenIsSaidOnceOnStderr) {
  DeviceBed bed;
  sim::TxRxBackend sim(device::SimulatedFirmware(), sim::DefaultTxRxState(device::SimulatedFirmware().defaults));
  const std::string tx = bed.Add(WirelessMouseUsb(), std::make_shared<TxRxNode>(sim, true));
  bed.Add(WirelessReceiverUsb(), std::make_shared<TxRxNode>(sim, false));
  bed.DenyAccess(tx);
  const RunResult r = bed.Run({QUILLON, "--headless", std::string("--exit-after=") + kRunMs});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "quillon: no permission to open the device (open: Permission denied (" + tx +
                       ")); install packaging/70-quillon.rules into /etc/udev/rules.d and plug the device in "
                       "again\n");
}

// The window finds both devices on their nodes, reads them, and one Apply reaches the
// simulators through the hidraw ioctls, with the markers and the commit.
TEST(WindowOnBed, AnApplyReachesBothDevices) {
  DeviceBed bed;
  sim::TxRxBackend sim(device::SimulatedFirmware(), sim::DefaultTxRxState(device::SimulatedFirmware().defaults));
  bed.Add(WirelessMouseUsb(), std::make_shared<TxRxNode>(sim, true));
  bed.Add(WirelessReceiverUsb(), std::make_shared<TxRxNode>(sim, false));
  const std::string folder = ::testing::TempDir() + "window-on-bed";
  std::filesystem::create_directories(folder);
  const std::string script = folder + "/script.txt";
  std::ofstream(script) << "wait 6000\n"      // both devices found and read, with room for a busy machine
                           "click 555 437\n"  // "前进"
                           "move 550 621\n"   // "办公功能键"
                           "click 670 647\n"  // "复制"
                           "click 636 682\n"  // "应用"
                           "wait 6000\n"      // the write, the pause, then the message
                           "key Enter\n"      // "成功写入设备!" answered
                           "wait 300\n"
                           "quit\n";
  const RunResult r = bed.Run({QUILLON, "--headless", "--script=" + script}, {"XDG_CONFIG_HOME=" + folder});
  ASSERT_EQ(r.status, 0) << r.err;
  const sim::TxRxState devices = sim.State();
  EXPECT_EQ(devices.tx.words[20], 0x0201);
  EXPECT_EQ(devices.tx.words[21], 0x0600);
  EXPECT_EQ(devices.tx.words[10], 0x5A3C);
  EXPECT_EQ(devices.tx.plainCommits, 2);
  EXPECT_EQ(devices.rx.words[31], 0x5A4D);
}

}  // namespace
}  // namespace devicebed
