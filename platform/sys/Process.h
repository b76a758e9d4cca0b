#pragma once
// Starting other programs and asking about processes. Programs are started with an argument
// vector and never through a shell, so a path that comes from a settings file or another
// program is only ever a path.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// Starts the program at `path` (no PATH search) with `args` after its name, its input from
// /dev/null, and does not wait for it. The program starts with no signal blocked, every
// signal at its default action and a session of its own, whatever the caller's thread blocks
// or the caller ignores. False, with the failing call in `error`, when it could not be
// started.
[[nodiscard]] bool StartProgram(const std::filesystem::path& path, const std::vector<std::string>& args,
                                std::string* error = nullptr);

// Opens `path` the way the desktop does: an executable file is started; any other file or a
// folder is handed to xdg-open. False when there is no such file or nothing could be started.
[[nodiscard]] bool ShellOpen(const std::filesystem::path& path, std::string* error = nullptr);

// Collects the programs started here that have ended, so none stays a zombie. Starting a
// program collects too; a long-running caller also calls it now and then.
void CollectEndedPrograms();

// The file name of a process's executable ("firefox"), from /proc; nothing when the process
// is gone or not ours to look at.
std::optional<std::string> ExecutableNameOfProcess(int pid);

// The program a process runs as its user knows it. A Windows program under Wine or Proton runs
// in a Wine loader, whose executable names no game; the loader sets the command line to the
// Windows path of the program instead ("Z:\\games\\shooter\\game.exe", "C:\\Program Files\\Game\\game.exe
// -windowed"), wherever it was started from (a terminal, Steam's runtime, a Flatpak): such a
// process is known by that file name ("game.exe"). Any other process by its executable's.
std::optional<std::string> ProgramNameOfProcess(int pid);
// The file name of the Windows program that `commandLine` (a process's first argument) begins
// with: a drive letter, a colon and a backslash, or two backslashes, up to the first ".exe"
// (any case) that ends the argument or is followed by a blank or a quote; an opening quote is
// passed over. Nothing for any other command line.
std::optional<std::string> WindowsProgramOfCommandLine(std::string_view commandLine);

}  // namespace sys
