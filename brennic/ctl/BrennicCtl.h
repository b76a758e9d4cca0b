#pragma once
// brennicctl: the five-profile mouse from the command line: `profile N` switches it to profile
// N (1..5), `show` prints its settings, `export` and `import` move its five profiles to and
// from the monitor's own profile files, `diff` compares them. While the monitor runs, the
// mouse is read from the shared settings block and changed the way the configuration tool
// changes it: into the shared settings block under the settings mutex, then message 1224 to the
// monitor, which writes it to the mouse with its own jobs, so the two never write the mouse at
// once. Without the monitor it goes to the mouse through the bridge library, under the same
// mutex. Errors are one line on `err`; the result is the exit status of
// platform/sys/ExitStatus.h (0 done, 1 failed, 2 bad input).

#include <ostream>
#include <string>
#include <vector>

namespace brennic {

// Version of the JSON document `show --json` prints; raised with every change of its members.
constexpr int kBrennicJsonVersion = 1;

int RunBrennicCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace brennic
