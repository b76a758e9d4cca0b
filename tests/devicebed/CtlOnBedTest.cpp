// quillonctl on the real device paths, chosen as on a user's machine: libudev finds the
// devices on the bed, the hidraw ioctls reach the simulators, whose words the tests check.
#include "quillon/device/ImageFile.h"
#include "quillon/device/ParameterImage.h"
#include "quillon/ctl/SimFirmware.h"
#include "tests/devicebed/SimDevices.h"
#include "wire/TxRxReports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace devicebed {
namespace {

using ::testing::HasSubstr;

// Ties a device's name on the command line to its half of the simulator's state, so one loop body
// can check both devices.
struct Kind {
  const char* name;
  bool tx;
};
constexpr Kind kBoth[] = {{"tx", true}, {"rx", false}};

// One simulator stands behind both nodes: the tests run the real program against the nodes, then
// look at or change the simulator's words directly, without going through the program.
class CtlOnBed : public ::testing::Test {
protected:
  CtlOnBed() : sim_(device::SimulatedFirmware(), sim::DefaultTxRxState(device::SimulatedFirmware().defaults)) {}

  // Nodes are numbered in the order they are added, so on an empty bed tx gets /dev/hidraw0 and rx
  // /dev/hidraw1. The paths are kept because the program's output names them.
  void PlugBoth() {
    txNode_ = bed_.Add(WirelessMouseUsb(), std::make_shared<TxRxNode>(sim_, true));
    rxNode_ = bed_.Add(WirelessReceiverUsb(), std::make_shared<TxRxNode>(sim_, false));
  }
  // The bed executes the first element as the program's path, so it goes before the arguments. The
  // call returns once the program has ended, with its exit status and both outputs.
  RunResult Ctl(std::vector<std::string> args) {
    args.insert(args.begin(), QUILLONCTL);
    return bed_.Run(args);
  }
  // The reference points into the caller's state, so it must not outlive it.
  sim::WordStoreState& Store(sim::TxRxState& state, bool tx) { return tx ? state.tx : state.rx; }
  std::array<std::uint16_t, 64> Words(bool tx) {
    sim::TxRxState state = sim_.State();
    return Store(state, tx).words;
  }
  // State() is changed as a local object here, so the new word reaches the simulator only through
  // SetState.
  void SetWord(bool tx, int word, std::uint16_t value) {
    sim::TxRxState state = sim_.State();
    Store(state, tx).words[word] = value;
    sim_.SetState(state);
  }
  // The path is the same on every call, so a later image replaces the earlier one. The temporary
  // stream closes at the end of its statement, which puts the whole text on disk before the
  // program opens the file.
  std::string WriteFile(const device::Image& image) {
    const std::string path = ::testing::TempDir() + "image.txt";
    std::ofstream(path) << device::FormatImageText(image);
    return path;
  }

  DeviceBed bed_;
  sim::TxRxBackend sim_;
  std::string txNode_, rxNode_;
};

device::Image ImageOf(const std::array<std::uint16_t, 64>& words) {
  device::Image image{};
  std::copy(words.begin(), words.end(), image.begin());
  return image;
}

TEST_F(CtlOnBed, ListFindsBothDevicesByTheirNodes) {
  PlugBoth();
  const RunResult r = Ctl({"list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "tx 2c4e:0b61 release 0591 " + txNode_ + "\nrx 2c4e:0b62 release 0601 " + rxNode_ + "\n");
}

TEST_F(CtlOnBed, ReadPrintsTheDevicesWords) {
  PlugBoth();
  for (const Kind& kind : kBoth) {
    SCOPED_TRACE(kind.name);
    // Planted in the simulator rather than written by the program, so finding it in the output
    // shows that the words were read from the device.
    SetWord(kind.tx, 20, 0x1234);
    const RunResult r = Ctl({"read", kind.name, "--raw"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, device::FormatImageText(ImageOf(Words(kind.tx))));
    EXPECT_THAT(r.out, HasSubstr("1234"));
  }
}

TEST_F(CtlOnBed, WriteStoresTheFileAndResetRestoresTheDefaults) {
  PlugBoth();
  for (const Kind& kind : kBoth) {
    SCOPED_TRACE(kind.name);
    device::Image image = kind.tx ? device::DefaultTxImage() : device::DefaultRxImage();
    const int word = kind.tx ? 40 : 50;
    // Only this word departs from the defaults; the checks after the reset look at the same word
    // to see it restored.
    image[word] = 0x0BAD;
    const RunResult r = Ctl({"write", kind.name, WriteFile(image)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("written and verified"));
    EXPECT_EQ(Words(kind.tx)[word], 0x0BAD);
  }
  // Without a device name the command resets both, tx first.
  const RunResult r = Ctl({"reset"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "tx: factory defaults written\nrx: factory defaults written\n");
  EXPECT_TRUE(device::IsValidTx(ImageOf(Words(true))));
  EXPECT_TRUE(device::IsValidRx(ImageOf(Words(false))));
  EXPECT_EQ(Words(true)[40], device::DefaultTxImage()[40]);
  EXPECT_EQ(Words(false)[50], device::DefaultRxImage()[50]);
}

// Devices whose nodes answer no feature report: no command may pass for a success (the
// window's rule turns unread words into the defaults; a tool must not print those instead).
TEST_F(CtlOnBed, ADeadDeviceFailsEveryCommandNamingTheFailingCall) {
  // With no device behind it, a node still shows its ids and descriptor, so the program finds it,
  // but the bed answers each feature request with EPIPE, the "Broken pipe" of the expected
  // messages.
  txNode_ = bed_.Add(WirelessMouseUsb(), nullptr);
  rxNode_ = bed_.Add(WirelessReceiverUsb(), nullptr);
  const std::string file = WriteFile(device::DefaultRxImage());
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The reset case fails while reading tx and its message says nothing of rx: the command reads
  // before it writes and ends at the first device that fails.
  const Case cases[] = {
      {{"read", "tx"}, "quillonctl: read tx failed: 64 of 64 words could not be read (first word 0: "
                       "ioctl(HIDIOCSFEATURE): Broken pipe)\n"},
      {{"read", "rx", "--raw"}, "quillonctl: read rx failed: 64 of 64 words could not be read (first word 0: "
                                "ioctl(HIDIOCSFEATURE): Broken pipe)\n"},
      {{"write", "rx", file}, "quillonctl: write rx failed: word 31 could not be written "
                              "(ioctl(HIDIOCSFEATURE): Broken pipe)\n"},
      {{"reset"}, "quillonctl: reset tx failed: 64 of 64 words could not be read (first word 0: "
                  "ioctl(HIDIOCSFEATURE): Broken pipe)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const RunResult r = Ctl(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// A node the user may not open is said once, with the node and the udev rule, and a status
// of its own; beside a device that opens, too.
TEST_F(CtlOnBed, ANodeTheUserMayNotOpenIsReportedWithTheRule) {
  PlugBoth();
  bed_.DenyAccess(rxNode_);
  // Compared as the whole of stderr, so a second copy of the message would fail the test. For
  // "list" the status is 3 even though tx opens.
  const std::string expected = "quillonctl: no permission to open the device (open: Permission denied (" + rxNode_ +
                               ")); install packaging/70-quillon.rules into /etc/udev/rules.d and plug the "
                               "device in again\n";
  for (const char* command : {"list", "read rx"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {command};
    // Each element becomes one argument of the program, so the two words of the trace label have
    // to be passed apart.
    if (std::string(command) == "read rx") args = {"read", "rx"};
    const RunResult r = Ctl(args);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, expected);
  }
}

// The doctor lists the maker's nodes (and no other vendor's) with what opens and what does
// not, and what each program would take.
TEST_F(CtlOnBed, DoctorListsTheMakersNodesTheirAccessAndEachProgramsPick) {
  PlugBoth();
  // Differs from the real receiver in its vendor alone. It is added between rx and the
  // five-profile mouse, so listing it would break the run of lines compared below.
  UsbHid otherVendor = WirelessReceiverUsb();
  otherVendor.vendorId = 0x1234;
  bed_.Add(otherVendor, nullptr);
  const std::string five = bed_.Add(FiveProfileUsb(), std::make_shared<FiveProfileNode>());
  bed_.DenyAccess(rxNode_);
  const RunResult r = Ctl({"doctor"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string expectedNodes = "HID interfaces of vendor 2c4e:\n"
                                    "  " + txNode_ + "  product 0b61 release 0591 interface 1 feature reports 8 bytes: opens\n"
                                    "  " + rxNode_ + "  product 0b62 release 0601 interface 1 feature reports 8 bytes: "
                                    "no permission: open: Permission denied (" + rxNode_ + ")\n"
                                    "  " + five + "  product 0a10 release 0100 interface 1 feature reports 1034 bytes: opens\n"
                                    "udev rule 70-quillon.rules";
  // Only the beginning is compared, up to the name of the rule; what the doctor says about that
  // rule is left open.
  EXPECT_EQ(r.out.substr(0, expectedNodes.size()), expectedNodes);
  EXPECT_THAT(r.out, HasSubstr("\nudev rule 70-brennic.rules (brennic, brennicctl): "));
  EXPECT_THAT(r.out, HasSubstr("\nsession: "));
  // The denied receiver is listed among the nodes but not picked, hence "rx none", while the
  // doctor itself still ends with status 0.
  EXPECT_THAT(r.out, HasSubstr("\nquillon, quillonctl would use: tx " + txNode_ + ", rx none\n"
                               "brennic (libhidlink.so) would use: " + five + "\n"));
}

// Interfaces the tools must pass over: alone, and beside the real devices after them (where
// the last match would win).
struct Ignored {
  const char* what;
  UsbHid usb;
};

Ignored OtherRelease() {
  UsbHid usb = WirelessMouseUsb();
  // One above the 0591 of the real mouse, with vendor and product unchanged, so the release number
  // has to be part of the match.
  usb.releaseNumber = 0x0592;
  return {"a mouse of another release", usb};
}
Ignored OtherVendor() {
  UsbHid usb = WirelessReceiverUsb();
  usb.vendorId = 0x1234;
  return {"another vendor's node", usb};
}
Ignored NoFeatures() {
  UsbHid usb = WirelessMouseUsb();
  // A feature length of 0 leaves the feature item out of the descriptor; the 8-byte input report
  // stays, and the ids are those of the real mouse.
  usb.reportDescriptor = VendorDescriptor(wire::txrx::kReportId, 0, 8);
  return {"an interface without feature reports", usb};
}

class CtlIgnores : public CtlOnBed, public ::testing::WithParamInterface<Ignored> {};

TEST_P(CtlIgnores, TheInterfaceAloneAndBesideTheDevices) {
  // A working simulator node answers here, so the interface would serve if it were taken; only its
  // ids or its descriptor can rule it out.
  bed_.Add(GetParam().usb, std::make_shared<TxRxNode>(sim_, true));
  const RunResult none = Ctl({"list"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "quillonctl: no mouse or receiver found\n");
  PlugBoth();
  // The interface now sits on both sides of the real devices: nodes 0 and 3 around tx on 1 and rx
  // on 2. Taking either the first or the last candidate without checking it would print a wrong
  // path.
  bed_.Add(GetParam().usb, std::make_shared<TxRxNode>(sim_, true));
  const RunResult r = Ctl({"list"});
  EXPECT_EQ(r.out, "tx 2c4e:0b61 release 0591 " + txNode_ + "\nrx 2c4e:0b62 release 0601 " + rxNode_ + "\n");
}

// Cases are named by index because test names may hold only letters, digits and underscores, and
// the descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(Interfaces, CtlIgnores, ::testing::Values(OtherRelease(), OtherVendor(), NoFeatures()),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace devicebed
