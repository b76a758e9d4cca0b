#include "quillon/ctl/Doctor.h"

#include "quillon/device/DeviceLink.h"
#include "wire/FiveProfileIdentity.h"
#include "wire/TxRxReports.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace device {
namespace {

// The rule files the packages install (packaging/): one per program.
struct RuleFile {
  const char* name;
  const char* program;
};
constexpr RuleFile kRuleFiles[] = {{"70-quillon.rules", "quillon, quillonctl"}, {"70-brennic.rules", "brennic"}};

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value);
  return text;
}

std::string OpenOutcome(hid::Backend& backend, const std::string& path) {
  hid::OpenResult opened = backend.Open(path);
  if (opened.device) return "opens";
  const char* why = opened.error == hid::OpenError::PermissionDenied ? "no permission" : "cannot open";
  return std::string(why) + ": " + opened.message;
}

std::string Picked(const DeviceHandle& handle) { return handle.IsValid() ? handle.Info().path : "none"; }

}  // namespace

DoctorSetting CurrentDoctorSetting() {
  const auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  // udev's own order: local rules, runtime rules, then the packages' (two spellings of /lib).
  return {{"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"},
          env("XDG_SEAT"),
          env("HIDLINK_HIDRAW")};
}

int RunDoctor(hid::Backend& backend, const DoctorSetting& setting, sys::Clock& clock, std::ostream& out) {
  const std::vector<hid::InterfaceInfo> interfaces = backend.Enumerate();
  out << "HID interfaces of vendor " << Hex4(wire::txrx::kVendorId) << ":\n";
  bool any = false;
  std::string bridgeNode = "none";
  for (const hid::InterfaceInfo& info : interfaces) {
    if (info.vendorId != wire::txrx::kVendorId) continue;
    any = true;
    out << "  " << info.path << "  product " << Hex4(info.productId) << " release " << Hex4(info.releaseNumber)
        << " interface " << (info.interfaceNumber < 0 ? std::string("?") : std::to_string(info.interfaceNumber))
        << " feature reports " << info.featureReportLength << " bytes: " << OpenOutcome(backend, info.path) << '\n';
    // The bridge takes the first one it meets.
    if (bridgeNode == "none" &&
        wire::five::IsFiveProfileInterface(info.vendorId, info.productId, info.featureReportLength)) {
      bridgeNode = info.path;
    }
  }
  if (!any) out << "  none\n";

  for (const RuleFile& rule : kRuleFiles) {
    out << "udev rule " << rule.name << " (" << rule.program << "): ";
    std::string found;
    for (const std::string& folder : setting.ruleFolders) {
      std::error_code error;
      if (std::filesystem::exists(std::filesystem::path(folder) / rule.name, error)) {
        found = folder;
        break;
      }
    }
    out << (found.empty() ? "not installed" : "installed in " + found) << '\n';
  }
  if (setting.seat.empty()) {
    out << "session: not at a seat (XDG_SEAT unset); the rules' uaccess tag gives only the user at a seat access\n";
  } else {
    out << "session: at seat " << setting.seat << "; the rules' uaccess tag gives its active user access\n";
  }

  DeviceLink link(backend, clock);
  IdentityRecord record;
  const DeviceHandle tx = link.FindDevice(record, DeviceKind::Mouse);
  const DeviceHandle rx = link.FindDevice(record, DeviceKind::Receiver);
  out << "quillon, quillonctl would use: tx " << Picked(tx) << ", rx " << Picked(rx) << '\n';
  out << "brennic (libhidlink.so) would use: "
      << (setting.bridgeOverride.empty() ? bridgeNode : setting.bridgeOverride + " (HIDLINK_HIDRAW)") << '\n';
  return 0;
}

}  // namespace device
