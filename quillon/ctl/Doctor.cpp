/*
 * Collects the device nodes that each program would pick and passes them, with the installed rule
 * files, to the report writer. The mouse and the receiver are looked up through one DeviceLink,
 * the bridge's interface by matching the backend's enumeration. The picks become plain text before
 * the report is written to `out`.
 */
#include "quillon/ctl/Doctor.h"

#include "quillon/device/DeviceLink.h"
#include "wire/FiveProfileIdentity.h"
#include "wire/TxRxReports.h"

#include <string>

namespace device {
namespace {

// The rule files the packages install (packaging/): one per program.
constexpr hid::UdevRuleFile kRuleFiles[] = {{"70-quillon.rules", "quillon, quillonctl"},
                                            {"70-brennic.rules", "brennic, brennicctl"}};

// An invalid handle is a result too: with no receiver found, the pick ends in "rx none".
std::string Picked(const DeviceHandle& handle) { return handle.IsValid() ? handle.Info().path : "none"; }

}  // namespace

int RunDoctor(hid::Backend& backend, const hid::DoctorSetting& setting, sys::Clock& clock, std::ostream& out) {
  DeviceLink link(backend, clock);
  IdentityRecord record;
  const DeviceHandle tx = link.FindDevice(record, DeviceKind::Mouse);
  const DeviceHandle rx = link.FindDevice(record, DeviceKind::Receiver);
  const std::string bridge = hid::FirstMatching(backend.Enumerate(), [](const hid::InterfaceInfo& info) {
    return wire::five::IsFiveProfileInterface(info.vendorId, info.productId, info.featureReportLength);
  });
  const hid::DoctorPick picks[] = {
      {"quillon, quillonctl", "tx " + Picked(tx) + ", rx " + Picked(rx)},
      {"brennic (libhidlink.so)", hid::BridgeChoice(setting, bridge)},
  };
  hid::WriteDoctorReport(backend, wire::txrx::kVendorId, kRuleFiles, setting, picks, out);
  return 0;
}

}  // namespace device
