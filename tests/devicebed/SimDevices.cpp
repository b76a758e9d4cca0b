/*
 * Puts the simulators behind the bed's device interface. The first functions build the USB
 * identities and report descriptors a node is added with; the node classes pass each feature
 * request to a simulator and turn its yes or no into a reply through Outcome. An accepted request
 * reports the full length of the buffer, a refused one an error and length zero.
 */
#include "tests/devicebed/SimDevices.h"

#include "wire/FiveProfileEvents.h"
#include "wire/FiveProfileReports.h"
#include "wire/TxRxReports.h"

#include <cerrno>
#include <stdexcept>

namespace devicebed {
namespace {

// A simulator that refuses a report is a device that stalls the control request.
constexpr int kRefused = EPIPE;

// The five-profile mouse's product id: any the wireless set does not use (the bridge takes
// every feature interface of the vendor but those two).
constexpr std::uint16_t kFiveProfileProduct = 0x0A10;

FeatureDevice::Reply Outcome(bool ok, std::size_t length) {
  return ok ? FeatureDevice::Reply{0, length} : FeatureDevice::Reply{kRefused, 0};
}

}  // namespace

UsbHid WirelessMouseUsb() {
  // The size passed is one less than the report buffer, because a HID descriptor does not count
  // the id byte in a report's length.
  return {wire::txrx::kVendorId, wire::txrx::kMouseProductId, wire::txrx::kMouseRelease, 1,
          VendorDescriptor(wire::txrx::kReportId, wire::txrx::kReportSize - 1, 0)};
}

UsbHid WirelessReceiverUsb() {
  return {wire::txrx::kVendorId, wire::txrx::kReceiverProductId, wire::txrx::kReceiverRelease, 1,
          VendorDescriptor(wire::txrx::kReportId, wire::txrx::kReportSize - 1, 0)};
}

UsbHid FiveProfileUsb() {
  // This device also declares an input report, for its events; the wireless ones pass 0 there.
  return {wire::txrx::kVendorId, kFiveProfileProduct, 0x0100, 1,
          VendorDescriptor(wire::five::kEventReportId, static_cast<int>(wire::five::kFirmwareLength) - 1,
                           static_cast<int>(wire::five::kEventReportLength) - 1)};
}

TxRxNode::TxRxNode(sim::TxRxBackend& backend, bool tx) {
  hid::OpenResult opened = backend.Open(tx ? sim::kSimTxPath : sim::kSimRxPath);
  // Throwing here means a constructed node holds an opened device, so the request methods need no
  // null check.
  if (!opened.device) throw std::runtime_error("simulated device: " + opened.message);
  device_ = std::move(opened.device);
}

FeatureDevice::Reply TxRxNode::SetFeature(std::span<const std::uint8_t> report) {
  return Outcome(device_->SetFeature(report), report.size());
}

FeatureDevice::Reply TxRxNode::GetFeature(std::span<std::uint8_t> report) {
  return Outcome(device_->GetFeature(report), report.size());
}

FeatureDevice::Reply FiveProfileNode::SetFeature(std::span<const std::uint8_t> report) {
  std::lock_guard lock(mutex_);
  return Outcome(mouse_.SetFeature(report), report.size());
}

FeatureDevice::Reply FiveProfileNode::GetFeature(std::span<std::uint8_t> report) {
  std::lock_guard lock(mutex_);
  return Outcome(mouse_.GetFeature(report), report.size());
}

sim::FiveProfileState FiveProfileNode::State() const {
  // The state is copied out under the lock, so a test cannot see a request half applied by the
  // worker thread.
  std::lock_guard lock(mutex_);
  return mouse_.State();
}

}  // namespace devicebed
