#pragma once
// The brennic program: picks the display backend, loads the bridge and language libraries from
// its own folder, and runs the monitor until it is told to end (its menu, WM_CLOSE, or
// SIGTERM, SIGINT or SIGHUP from the session).
//
// Command line: brennic [--headless] [1]. A first argument starting with "1" opens the
// configuration tool (or, when the monitor already runs, asks the running one to).

#include <ostream>
#include <string>
#include <vector>

namespace brennic {

int RunBrennic(const std::vector<std::string>& args, std::ostream& err);

}  // namespace brennic
