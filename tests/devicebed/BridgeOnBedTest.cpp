// libhidlink.so on the real device paths: the five-profile mouse found through libudev among
// the maker's other devices, its settings reports through the hidraw ioctls, a button press
// read from its node, and its removal and arrival from udev events.
#include "hidlink/hidlink.h"
#include "tests/devicebed/SimDevices.h"
#include "tests/hidlink/PostedInbox.h"
#include "wire/FiveProfileEvents.h"
#include "wire/FiveProfileReports.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <vector>

namespace devicebed {
namespace {

namespace five = wire::five;

using namespace hidlink_test;

Posted EventOf(const five::DeviceEvent& e) { return Event(static_cast<std::uintptr_t>(e.eventClass), e.value); }

class BridgeOnBed : public ::testing::Test {
protected:
  void SetUp() override {
    const char* bin = std::getenv("QUILLON_BIN_DIR");
    handle_ = ::dlopen((std::string(bin ? bin : ".") + "/libhidlink.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << ::dlerror();
    ::setenv("HIDLINK_BACKEND", "hidraw", 1);
    Bind(setPoster_, "HidLink_SetPoster");
    Bind(openMonitor_, "Open_DevMonitor");
    Bind(closeMonitor_, "Close_DevMonitor");
    Bind(openDevice_, "Open_FeatureDevice");
    Bind(closeDevice_, "Close_FeatureDevice");
    Bind(setFeature_, "SetFeature");
    Bind(getFeature_, "GetFeature");
    setPoster_(&Post);
  }
  void TearDown() override {
    if (!handle_) return;
    closeMonitor_();
    closeDevice_();
    setPoster_(nullptr);
    ::dlclose(handle_);
  }
  template <typename Fn>
  void Bind(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(::dlsym(handle_, name));
    ASSERT_NE(fn, nullptr) << name;
  }

  DeviceBed bed_;
  void* handle_ = nullptr;
  HidLink_SetPosterFn setPoster_ = nullptr;
  Open_DevMonitorFn openMonitor_ = nullptr;
  Close_DevMonitorFn closeMonitor_ = nullptr;
  Open_FeatureDeviceFn openDevice_ = nullptr;
  Close_FeatureDeviceFn closeDevice_ = nullptr;
  SetFeatureFn setFeature_ = nullptr;
  GetFeatureFn getFeature_ = nullptr;
};

TEST_F(BridgeOnBed, FindsTheMouseReadsAndWritesItAndHearsItsEvents) {
  sim::TxRxBackend wireless({}, {});
  // The wireless set of the same maker is not the five-profile mouse.
  bed_.Add(WirelessMouseUsb(), std::make_shared<TxRxNode>(wireless, true));
  auto mouse = std::make_shared<FiveProfileNode>();
  const std::string node = bed_.Add(FiveProfileUsb(), mouse);
  bed_.Add(WirelessReceiverUsb(), std::make_shared<TxRxNode>(wireless, false));

  ASSERT_EQ(openMonitor_(kWindow, kEventMessage, kPresenceMessage), 1);
  ASSERT_EQ(openDevice_(), 1);
  std::array<std::uint8_t, five::kIdentityLength> identity{five::kCmdIdentity};
  ASSERT_EQ(getFeature_(identity.data(), static_cast<int>(identity.size())), 1);
  EXPECT_EQ(identity[five::identity::kFirmwareVersion], mouse->State().firmwareVersion);
  const five::ShortReport profile = five::ValueReport(five::kCmdProfile, 3);
  ASSERT_EQ(setFeature_(profile.data(), static_cast<int>(profile.size())), 1);
  EXPECT_EQ(mouse->State().currentProfile, 3);

  bed_.SendInput(node, five::EncodeEventReport(five::ButtonPress(4)));
  ASSERT_EQ(TheInbox().WaitFor(1).size(), 1u);
  bed_.Unplug(node);
  ASSERT_EQ(TheInbox().WaitFor(2).size(), 2u);
  EXPECT_EQ(setFeature_(profile.data(), static_cast<int>(profile.size())), 0) << "the handle died with the device";
  const std::string again = bed_.Replug(node);
  ASSERT_EQ(TheInbox().WaitFor(3).size(), 3u);
  ASSERT_EQ(openDevice_(), 1);
  bed_.SendInput(again, five::EncodeEventReport(five::ButtonRelease(4)));
  const std::vector<Posted> expected = {EventOf(five::ButtonPress(4)), Presence(false), Presence(true),
                                        EventOf(five::ButtonRelease(4))};
  EXPECT_EQ(TheInbox().WaitFor(expected.size()), expected);
}

// A mouse the user may not open: the monitor's stderr names the node and the rule file once,
// however often the monitor tries.
TEST(BridgeAccess, AMouseTheUserMayNotOpenIsSaidOnceWithTheRule) {
  DeviceBed bed;
  const std::string node = bed.Add(FiveProfileUsb(), std::make_shared<FiveProfileNode>());
  bed.DenyAccess(node);
  const RunResult r = bed.Run({BRIDGE_PROBE, HIDLINK_LIBRARY}, {"HIDLINK_BACKEND=hidraw"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0 0 " + node + "\n");
  EXPECT_EQ(r.err, "hidlink: no permission to open the mouse (open: Permission denied (" + node +
                       ")); install packaging/70-brennic.rules into /etc/udev/rules.d and plug the mouse in again\n");
}

// brennicctl's doctor: the maker's nodes with what opens and what does not, the monitor's rule,
// and the node the bridge would take (not the wireless set's, whichever comes last).
TEST(BridgeAccess, BrennicctlDoctorNamesTheNodesAndTheBridgesPick) {
  DeviceBed bed;
  sim::TxRxBackend wireless({}, {});
  const std::string five = bed.Add(FiveProfileUsb(), std::make_shared<FiveProfileNode>());
  const std::string tx = bed.Add(WirelessMouseUsb(), std::make_shared<TxRxNode>(wireless, true));
  bed.DenyAccess(five);
  const RunResult r = bed.Run({BRENNICCTL, "doctor"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string head = "HID interfaces of vendor 2c4e:\n"
                           "  " + five + "  product 0a10 release 0100 interface 1 feature reports 1034 bytes: "
                           "no permission: open: Permission denied (" + five + ")\n"
                           "  " + tx + "  product 0b61 release 0591 interface 1 feature reports 8 bytes: opens\n"
                           "udev rule 70-brennic.rules (brennic, brennicctl): ";
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  const std::string tail = "\nbrennic, brennicctl (libhidlink.so) would use: " + five + "\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

}  // namespace
}  // namespace devicebed
