#pragma once
// The monitor's command line:
//
//   brennic [--headless] [1]
//
// An argument whose first character is 1 opens the configuration tool once the monitor runs,
// or, when a monitor already runs, asks that one to (the convention the configuration tool
// and the session's start-up entries use). --headless runs the monitor on an in-memory
// desktop, for tests. Anything else is refused.

#include <optional>
#include <string>
#include <vector>

namespace brennic {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  bool headless = false;
  // The argument for the application object, as the session gave it ("" or starting with 1).
  std::string appArgument;
};

inline constexpr const char* kUsage =
    "usage: brennic [--headless] [1]\n"
    "  1           open the mouse settings program once started (or ask the running monitor to)\n"
    "  --headless  run without a display, on an in-memory desktop (for tests)\n"
    "  --help      this text\n"
    "  --version   the version\n";

// Exit statuses of the program.
inline constexpr int kExitUsage = 2;

// None, with the reason in `error`, for a command line that is not the monitor's.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error);

}  // namespace brennic
