#pragma once
// brennicctl: the five-profile mouse from the command line: `profile N` switches it to profile
// N (1..5), `set` changes any of its settings in words, `show` prints them, `export` and
// `import` move them to and from a settings file or the monitor's own profile files, `diff`
// compares them. The words of every setting are the monitor's settings rules
// (brennic/settings/SettingLines.h); the ways to the mouse are in CtlRoutes.h. Errors are one
// line on `err`; the result is the exit status of platform/sys/ExitStatus.h (0 done, 1 failed,
// 2 bad input, which is refused before anything is written).

#include <ostream>
#include <string>
#include <vector>

#include "brennic/ctl/SettingsReport.h"

namespace brennic {

int RunBrennicCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace brennic
