#include "brennic/CommandLine.h"

namespace brennic {

namespace {
constexpr std::string_view kInjectorFlag = "--injector=";
}  // namespace

std::optional<InjectorKind> InjectorKindOf(std::string_view name) {
  if (name == "uinput") return InjectorKind::kUinput;
  if (name == "xtest") return InjectorKind::kXTest;
  return std::nullopt;
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error) {
  CommandLine line;
  auto fail = [&](const std::string& what) -> std::optional<CommandLine> {
    if (error) *error = what;
    return std::nullopt;
  };
  bool haveArgument = false;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      line.action = CommandLine::Action::kHelp;
    } else if (arg == "--version") {
      if (line.action == CommandLine::Action::kRun) line.action = CommandLine::Action::kVersion;
    } else if (arg == "--headless") {
      line.headless = true;
    } else if (arg == "--from-launcher") {
      line.fromLauncher = true;
    } else if (arg.starts_with(kInjectorFlag)) {
      const std::optional<InjectorKind> kind = InjectorKindOf(std::string_view(arg).substr(kInjectorFlag.size()));
      if (!kind) return fail("--injector takes uinput or xtest, not: " + arg.substr(kInjectorFlag.size()));
      line.injector = *kind;
    } else if (arg.starts_with('-')) {
      return fail("unknown option: " + arg);
    } else if (!arg.starts_with('1')) {
      return fail("unknown argument: " + arg);
    } else if (haveArgument) {
      return fail("one argument at most: " + arg);
    } else {
      haveArgument = true;
      line.appArgument = arg;
    }
  }
  return line;
}

}  // namespace brennic
