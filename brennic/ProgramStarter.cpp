/*
 * Opens a path through the system's shell-open helper, traces the reason on failure and returns
 * whether it started.
 */
#include "brennic/ProgramStarter.h"

#include "brennic/DebugTrace.h"
#include "platform/sys/Process.h"

namespace brennic {

bool ShellProgramStarter::Open(const std::filesystem::path& path) {
  std::string error;
  const bool started = sys::ShellOpen(path, &error);
  if (!started) Trace("brennic: not started: %s\n", error.c_str());
  return started;
}

}  // namespace brennic
