// hidlink-sim: drives a running simulated five-profile mouse through its control FIFO.
// Plugging and the status plan also work with no mouse running: they then change the state
// file, so the next run starts that way.

#include "BuildVersion.h"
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
    "       hidlink-sim --help | --version\n"
    "  PATH defaults to $HIDLINK_SIM_STATE\n"
    "  COMMAND: plug | unplug | event CLASS VALUE | press N | release N | profile N\n"
    "           | report HEX | status done | status busy N | status fail\n";
// A bad command line exits with 2, a command that could not be carried out with 1, so scripts can
// tell them apart.
constexpr int kExitUsage = 2;

int Usage(const std::string& problem) {
  std::fprintf(stderr, "hidlink-sim: %s\n%s", problem.c_str(), kUsage);
  return kExitUsage;
}

std::string JoinWords(const std::vector<std::string_view>& words) {
  std::string text;
  for (std::string_view w : words) {
    if (!text.empty()) text += ' ';
    text += w;
  }
  return text;
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "hidlink-sim: %s\n", text.c_str());
  return 1;
}

// Without a running mouse only Event and Profile are turned away. Any other kind, a newly added
// one included, goes on to the file edit.
bool ChangesStateOnly(const sim::ControlCommand& c) {
  using Kind = sim::ControlCommand::Kind;
  return c.kind != Kind::Event && c.kind != Kind::Profile;
}

int EditStateFile(const std::string& statePath, const sim::ControlCommand& command) {
  sim::FiveProfileMouse mouse;
  struct stat st {};
  // A path that stat cannot find keeps the default mouse, and the save below creates the file. One
  // that exists but does not load must stop here, or the save would overwrite it with defaults.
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
  // Help is looked for among all words before anything is checked, so it also works after a wrong
  // command and wins over --version in either order.
  for (std::string_view word : args) {
    if (word == "--help" || word == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  for (std::string_view word : args) {
    if (word == "--version") {
      std::printf("hidlink-sim %s\n", build_info::kVersion);
      return 0;
    }
  }
  std::string statePath;
  if (const char* env = std::getenv("HIDLINK_SIM_STATE")) statePath = env;
  // Recognised only as the first word, where it overrides the environment. Both words are then
  // removed, so "--state a plug" leaves just "plug" to parse.
  if (!args.empty() && args[0] == "--state") {
    if (args.size() < 2) return Usage("--state needs a PATH");
    statePath = std::string(args[1]);
    args.erase(args.begin(), args.begin() + 2);
  }
  // No command word or number starts with a dash.
  for (std::string_view word : args) {
    // This also refuses a late --state, as in "plug --state a". A PATH that starts with a dash has
    // already been taken out and passes.
    if (word.starts_with('-')) return Usage("unknown option: " + std::string(word));
  }
  // Parsed before the state path is checked, so a mistyped command gets the usage text even when
  // no state file is set.
  const auto command = sim::ParseControlWords(args);
  if (!command) return Usage(args.empty() ? "no command" : "not a command: " + JoinWords(args));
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
  // Each case above returns; this is reached only by a value outside them.
  return 1;
}
