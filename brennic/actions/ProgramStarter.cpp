/*
 * Passes the path to the system's opener and traces the error text when nothing could be started.
 */
#include "brennic/actions/ProgramStarter.h"

#include "brennic/common/MonitorTrace.h"
#include "platform/sys/Process.h"

namespace brennic {

bool ShellProgramStarter::Open(const std::filesystem::path& path) {
  std::string error;
  const bool started = sys::ShellOpen(path, &error);
  if (!started) trace.Line("not started: " + error);
  return started;
}

}  // namespace brennic
