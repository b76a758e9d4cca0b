#pragma once
// `quillonctl doctor`: what a user's bug report starts from. Lists every HID interface of the
// maker's vendor id with its product, release, interface number and feature reports, whether
// this user can open it and why not; whether the udev rules that give the seated user access
// are installed and whether this session is at a seat (where their uaccess tag applies); and
// which node each program would take.

#include "platform/hid/HidAccess.h"
#include "platform/sys/Clock.h"

#include <ostream>
#include <string>
#include <vector>

namespace device {

struct DoctorSetting {
  // Where udev reads rules from, in its order of precedence.
  std::vector<std::string> ruleFolders;
  std::string seat;           // XDG_SEAT of the session; empty when not at a seat
  std::string bridgeOverride;  // HIDLINK_HIDRAW: the node libhidlink.so takes instead of searching
};

// The setting of this process: udev's rule folders and the session's environment.
DoctorSetting CurrentDoctorSetting();

// Writes the report; the exit status is 0 (the report is the result, problems included).
int RunDoctor(hid::Backend& backend, const DoctorSetting& setting, sys::Clock& clock, std::ostream& out);

}  // namespace device
