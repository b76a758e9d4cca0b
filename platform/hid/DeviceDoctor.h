#pragma once
// The device part of a `doctor` command, what a user's bug report starts from: every HID
// interface of one vendor with its product, release, interface number and feature reports,
// whether this user can open it and why not; whether the udev rules that give the seated user
// access are installed and whether this session is at a seat (where their uaccess tag
// applies); and which node each program would take. The command-line tools of both programs
// write it; each names its own rule files and programs.

#include "platform/hid/HidAccess.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace hid {

struct DoctorSetting {
  // Where udev reads rules from, in its order of precedence.
  std::vector<std::string> ruleFolders;
  std::string seat;            // XDG_SEAT of the session; empty when not at a seat
  std::string bridgeOverride;  // HIDLINK_HIDRAW: the node the bridge library takes instead of searching
};

// The setting of this process: udev's rule folders and the session's environment.
DoctorSetting CurrentDoctorSetting();

// A rule file a package installs, and the programs it gives access to.
struct UdevRuleFile {
  const char* name;
  const char* programs;
};

// What programs would take: "PROGRAMS would use: CHOICE".
struct DoctorPick {
  std::string programs;
  std::string choice;
};

// The first interface that `matches`, in enumeration order, "" for none: how the bridge library
// picks its mouse.
std::string FirstMatching(const std::vector<InterfaceInfo>& interfaces,
                          const std::function<bool(const InterfaceInfo&)>& matches);
// The bridge library's choice: the node HIDLINK_HIDRAW names, else `found`, else "none".
std::string BridgeChoice(const DoctorSetting& setting, const std::string& found);

// Writes the report: the interfaces of `vendorId` (each opened once to see whether it can be),
// the rule files, the seat, the picks.
void WriteDoctorReport(Backend& backend, std::uint16_t vendorId, std::span<const UdevRuleFile> rules,
                       const DoctorSetting& setting, std::span<const DoctorPick> picks, std::ostream& out);

}  // namespace hid
