#pragma once
// The quillon program: its command line and its run.
//
//   quillon [--simulate[=STATE]] [--headless] [--lang=zh|en] [--scale=1|2] [--script=FILE]
//           [--screenshot=FILE --exit-after=MS]
//   quillon --help | --version

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool simulate = false;
  std::string statePath;  // empty: the simulated devices live in memory only
  bool headless = false;
  std::optional<std::string> language;  // --lang: "" for zh, "en"; none: the session's
  std::optional<int> scale;             // none: as the desktop says
  std::string scriptPath;
  std::string screenshotPath;
  std::optional<int> exitAfterMs;
  bool help = false;
  bool version = false;
};

inline constexpr const char* kUsage =
    "usage: quillon [--simulate[=STATE]] [--headless] [--lang=zh|en] [--scale=1|2]\n"
    "               [--script=FILE] [--screenshot=FILE --exit-after=MS]\n"
    "  --simulate[=STATE]  the simulated mouse and receiver (state file as quillonctl's)\n"
    "  --headless          no display: the window lives in memory at 0,0 (without it, a\n"
    "                      display that cannot be opened ends the run with status 1)\n"
    "  --lang=zh|en        the window's language for this run (without it, the session's:\n"
    "                      English where LANGUAGE, LC_ALL, LC_MESSAGES or LANG asks for it)\n"
    "  --scale=1|2         draw the window at this size instead of the desktop's scale\n"
    "                      (GDK_SCALE, Xft.dpi); positions stay those of scale 1\n"
    "  --script=FILE       play user actions: move X Y, click X Y, key NAME, type TEXT,\n"
    "                      wait MS, screenshot FILE, quit\n"
    "  --screenshot=FILE   with --exit-after: save the window as PNG, then exit\n"
    "  --exit-after=MS     end the run after MS milliseconds\n"
    "  --help              this text and the window backend a run would use now\n"
    "  --version           the version\n";

// None, with the reason in `error`, for a command line that is not one of quillon's.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);

// Runs the program; the exit status (0, 1 on a failure, 2 on a bad command line or script).
int RunQuillon(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
