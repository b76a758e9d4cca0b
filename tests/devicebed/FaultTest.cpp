// Transport faults on the real paths, each handled as the protocol says: retried where a retry
// is due, reported where it fails, and nothing half-written (no validity marker, no commit) —
// checked in the simulator's state.
#include "quillon/device/ImageFile.h"
#include "quillon/device/ParameterImage.h"
#include "quillon/ctl/SimFirmware.h"
#include "tests/devicebed/FaultyDevice.h"
#include "tests/devicebed/SimDevices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace devicebed {
namespace {

using ::testing::HasSubstr;

// One receiver write per case: 33 words, read back, then the marker.
constexpr int kChangedWord = 50;
constexpr std::uint16_t kNewValue = 0x0BAD;

struct Fault {
  const char* what;
  FaultPlan plan;
  int status;
  const char* err;     // a part of stderr; "" for none at all
  bool written;        // the changed word reached the device
  bool markerSet;
};

const Fault kFaults[] = {
    {"short replies are retried", {.shortReplies = 4}, 0, "", true, true},
    {"sets stalled four times are retried", {.stalledSets = 4}, 0, "", true, true},
    {"a set stalled five times fails the write", {.stalledSets = 5}, 1,
     "quillonctl: write rx failed: word 31 could not be written (ioctl(HIDIOCSFEATURE): Broken pipe)\n", false, false},
    {"the device gone mid-write", {.goneAfterSets = 10}, 1,
     "quillonctl: write rx failed: word 41 could not be written (ioctl(HIDIOCSFEATURE): No such device)\n", false,
     false},
};

class FaultOnBed : public ::testing::TestWithParam<Fault> {};

TEST_P(FaultOnBed, WriteOfTheReceiver) {
  const Fault& fault = GetParam();
  DeviceBed bed;
  sim::TxRxBackend sim(device::SimulatedFirmware(), sim::DefaultTxRxState(device::SimulatedFirmware().defaults));
  bed.Add(WirelessReceiverUsb(), std::make_shared<FaultyDevice>(std::make_shared<TxRxNode>(sim, false), fault.plan));
  device::Image image = device::DefaultRxImage();
  image[kChangedWord] = kNewValue;
  const std::string file = ::testing::TempDir() + "fault-rx.txt";
  std::ofstream(file) << device::FormatImageText(image);

  const RunResult r = bed.Run({QUILLONCTL, "write", "rx", file});
  EXPECT_EQ(r.status, fault.status) << r.err;
  if (*fault.err) {
    EXPECT_EQ(r.err, fault.err);
  } else {
    EXPECT_EQ(r.err, "");
  }
  const sim::WordStoreState rx = sim.State().rx;
  EXPECT_EQ(rx.words[kChangedWord] == kNewValue, fault.written);
  EXPECT_EQ(rx.words[device::kRxMarkerWord] == device::kRxMarker, fault.markerSet);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultOnBed, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(NodeOnBed, ANodeGoneBetweenEnumerationAndOpenIsNoDevice) {
  DeviceBed bed;
  sim::TxRxBackend sim(device::SimulatedFirmware(), sim::DefaultTxRxState(device::SimulatedFirmware().defaults));
  const std::string node = bed.Add(WirelessMouseUsb(), std::make_shared<TxRxNode>(sim, true));
  bed.RemoveNodeFile(node);
  const RunResult r = bed.Run({QUILLONCTL, "read", "tx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quillonctl: mouse (tx) not found\n");
}

}  // namespace
}  // namespace devicebed
