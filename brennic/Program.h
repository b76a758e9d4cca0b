#pragma once
// The brennic program: picks the display backend, loads the bridge and language libraries from
// its own folder, and runs the monitor until it is told to end (its menu, WM_CLOSE, or
// SIGTERM, SIGINT or SIGHUP from the session).
//
// Command line: CommandLine.h. Exit status 0, 1 when the monitor cannot start (no display
// among them), 2 for a command line that is not the monitor's.

#include <ostream>
#include <string>
#include <vector>

namespace brennic {

int RunBrennic(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace brennic
