#pragma once
// The monitor's command line:
//
//   brennic [--headless] [--injector=uinput|xtest] [--from-launcher] [1]
//
// An argument whose first character is 1 opens the configuration tool once the monitor runs,
// or, when a monitor already runs, asks that one to (the convention the configuration tool
// and the session's start-up entries use). --headless runs the monitor on an in-memory
// desktop, for tests. --injector forces the way keys and buttons are injected (InjectorChoice.h).
// --from-launcher says that the user started it from its launcher (the menu's entry), not the
// session's autostart: a monitor that then finds no mouse says so in a desktop notification
// too, for the user who just asked for it and sees no icon. Anything else is refused.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brennic {

// How keys, buttons and the wheel are injected: the kernel's uinput device, or the display's
// own injector (XTest on X11); kAuto takes uinput when it can be had.
enum class InjectorKind { kAuto, kUinput, kXTest };

// "uinput" or "xtest"; none for anything else.
std::optional<InjectorKind> InjectorKindOf(std::string_view name);

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  bool headless = false;
  InjectorKind injector = InjectorKind::kAuto;
  bool fromLauncher = false;
  // The argument for the application object, as the session gave it ("" or starting with 1).
  std::string appArgument;
};

inline constexpr const char* kUsage =
    "usage: brennic [--headless] [--injector=uinput|xtest] [--from-launcher] [1]\n"
    "  1           open the mouse settings program once started (or ask the running monitor to)\n"
    "  --headless  run without a display, on an in-memory desktop (for tests)\n"
    "  --injector=uinput|xtest\n"
    "              inject keys and buttons through /dev/uinput (every program of the session\n"
    "              gets them, Wayland ones too) or through the X server (XTest); by default\n"
    "              uinput when /dev/uinput can be opened; BRENNIC_INJECTOR chooses the same way\n"
    "  --from-launcher\n"
    "              started by the user from the launcher: without the mouse, a desktop\n"
    "              notification says that the monitor runs and waits for it\n"
    "  --help      this text\n"
    "  --version   the version\n";

// Exit statuses of the program.
inline constexpr int kExitUsage = 2;

// None, with the reason in `error`, for a command line that is not the monitor's.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error);

}  // namespace brennic
