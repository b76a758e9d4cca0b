/*
 * Writes a plain text report on the HID interfaces of one vendor, the udev rule files, the
 * session's seat and the node each program would take. CurrentDoctorSetting gathers folders and
 * environment first, and callers work out the picks, for which FirstMatching and BridgeChoice
 * help. The report itself reads no environment, so it can run on any given setting and backend.
 */
#include "platform/hid/DeviceDoctor.h"

#include <cstdlib>
#include <filesystem>

#include "platform/sys/Hex.h"

namespace hid {
namespace {

// The device is closed again when the result goes out of scope, so the probe does not keep the
// node open.
std::string OpenOutcome(Backend& backend, const std::string& path) {
  OpenResult opened = backend.Open(path);
  if (opened.device) return "opens";
  const char* why = opened.error == OpenError::PermissionDenied ? "no permission" : "cannot open";
  return std::string(why) + ": " + opened.message;
}

}  // namespace

DoctorSetting CurrentDoctorSetting() {
  const auto env = [](const char* name) {
    // getenv gives null for an unset variable, so unset and empty become the same here.
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  // udev's own order: local rules, runtime rules, then the packages' (two spellings of /lib).
  return {{"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"},
          env("XDG_SEAT"),
          env("HIDLINK_HIDRAW")};
}

std::string FirstMatching(const std::vector<InterfaceInfo>& interfaces,
                          const std::function<bool(const InterfaceInfo&)>& matches) {
  for (const InterfaceInfo& info : interfaces) {
    if (matches(info)) return info.path;
  }
  return {};
}

std::string BridgeChoice(const DoctorSetting& setting, const std::string& found) {
  // The override wins even when a node was found, and is shown without checking that it exists.
  if (!setting.bridgeOverride.empty()) return setting.bridgeOverride + " (HIDLINK_HIDRAW)";
  return found.empty() ? "none" : found;
}

void WriteDoctorReport(Backend& backend, std::uint16_t vendorId, std::span<const UdevRuleFile> rules,
                       const DoctorSetting& setting, std::span<const DoctorPick> picks, std::ostream& out) {
  out << "HID interfaces of vendor " << sys::HexNumber(vendorId, 4) << ":\n";
  bool any = false;
  for (const InterfaceInfo& info : backend.Enumerate()) {
    if (info.vendorId != vendorId) continue;
    any = true;
    // A negative interface number means unknown and prints as "?".
    out << "  " << info.path << "  product " << sys::HexNumber(info.productId, 4) << " release "
        << sys::HexNumber(info.releaseNumber, 4) << " interface "
        << (info.interfaceNumber < 0 ? std::string("?") : std::to_string(info.interfaceNumber)) << " feature reports "
        << info.featureReportLength << " bytes: " << OpenOutcome(backend, info.path) << '\n';
  }
  if (!any) out << "  none\n";

  for (const UdevRuleFile& rule : rules) {
    out << "udev rule " << rule.name << " (" << rule.programs << "): ";
    std::string found;
    for (const std::string& folder : setting.ruleFolders) {
      std::error_code error;
      // The error_code form does not throw; a folder that cannot be examined counts as not having
      // the rule.
      if (std::filesystem::exists(std::filesystem::path(folder) / rule.name, error)) {
        found = folder;
        // Folders are in order of precedence, so the first hit is the one to report.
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

  for (const DoctorPick& pick : picks) out << pick.programs << " would use: " << pick.choice << '\n';
}

}  // namespace hid
