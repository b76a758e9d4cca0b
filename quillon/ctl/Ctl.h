#pragma once
// quillonctl: list the devices, read and write their images, factory reset, battery and
// profile queries and the function-code decoder, from the command line. Errors are one line
// on `err`; the result is the exit status of platform/sys/ExitStatus.h (0 success, 1 failure,
// 2 usage, 3 a device that is there but may not be opened).

#include "platform/sys/Clock.h"

#include <ostream>
#include <string>
#include <vector>

namespace device {

int RunCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, sys::Clock& clock);

}  // namespace device
