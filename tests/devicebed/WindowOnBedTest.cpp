// The configuration window on the real device paths, headless.
#include "quillon/ctl/SimFirmware.h"
#include "tests/devicebed/SimDevices.h"

#include <gtest/gtest.h>

namespace devicebed {
namespace {

// Long enough for the window's first rescan (1.2 s of quiet) and the receiver's read.
constexpr const char* kRunMs = "4000";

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

}  // namespace
}  // namespace devicebed
