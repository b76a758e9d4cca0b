// hidlink-sim: drives a running simulated five-profile mouse through its control FIFO.
// Plugging and the status plan also work with no mouse running: they then change the state
// file, so the next run starts that way.

#include "sim/FiveProfileControl.h"
#include "sim/FiveProfileMouse.h"

#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: hidlink-sim [--state PATH] COMMAND\n"
    "  PATH defaults to $HIDLINK_SIM_STATE\n"
    "  COMMAND: plug | unplug | event CLASS VALUE | press N | release N | profile N\n"
    "           | status done | status busy N | status fail\n";

int Fail(const std::string& text) {
  std::fprintf(stderr, "hidlink-sim: %s\n", text.c_str());
  return 1;
}

bool ChangesStateOnly(const sim::ControlCommand& c) {
  using Kind = sim::ControlCommand::Kind;
  return c.kind != Kind::Event && c.kind != Kind::Profile;
}

int EditStateFile(const std::string& statePath, const sim::ControlCommand& command) {
  sim::FiveProfileMouse mouse;
  struct stat st {};
  if (::stat(statePath.c_str(), &st) == 0 && !mouse.Load(statePath)) {
    return Fail(statePath + " is not a valid state file; left unchanged");
  }
  sim::ApplyControl(mouse, command);
  if (!mouse.Save(statePath)) {
    return Fail("cannot write " + statePath);
  }
  std::printf("no simulated mouse running; %s updated\n", statePath.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string statePath;
  if (const char* env = std::getenv("HIDLINK_SIM_STATE")) statePath = env;
  if (args.size() >= 2 && args[0] == "--state") {
    statePath = std::string(args[1]);
    args.erase(args.begin(), args.begin() + 2);
  }
  const auto command = sim::ParseControlWords(args);
  if (!command) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (statePath.empty()) {
    return Fail("no state file: set HIDLINK_SIM_STATE or pass --state PATH");
  }
  const std::string fifo = sim::ControlPathFor(statePath);
  std::string error;
  switch (sim::SendControl(fifo, *command, &error)) {
    case sim::SendResult::Sent: return 0;
    case sim::SendResult::Failed: return Fail(error);
    case sim::SendResult::NoReader:
      if (ChangesStateOnly(*command)) return EditStateFile(statePath, *command);
      return Fail("no simulated mouse is running (nobody reads " + fifo + ")");
  }
  return 1;
}
