#pragma once
// `quillonctl doctor`: what a user's bug report starts from (platform/hid/DeviceDoctor.h), with
// both programs' rule files and the nodes quillon, quillonctl and the bridge library would take.

#include "platform/hid/DeviceDoctor.h"
#include "platform/hid/HidAccess.h"
#include "platform/sys/Clock.h"

#include <ostream>

namespace device {

// Writes the report; the exit status is 0 (the report is the result, problems included).
int RunDoctor(hid::Backend& backend, const hid::DoctorSetting& setting, sys::Clock& clock, std::ostream& out);

}  // namespace device
