#pragma once
// Which injector types the monitor's keys, macros and tilt steps. The kernel's uinput device
// reaches every program of the session, Wayland ones too; the display's own injector (XTest
// on X11) reaches only the X server's programs, and is what a session without access to
// /dev/uinput (packaging/70-brennic-uinput.rules gives it) still has.
//
// Unless forced, uinput is taken when the node opens and the device is made, the display's
// injector otherwise; on the in-memory desktop (--headless) the display's, so a test never
// types into the machine's session by accident. A forced uinput that cannot be had is an
// error, never a quiet fall-back. The command line's --injector comes before the environment's
// BRENNIC_INJECTOR.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "brennic/CommandLine.h"
#include "platform/input/InputInjector.h"
#include "platform/input/UinputInjector.h"
#include "platform/ui/Backend.h"

namespace brennic {

inline constexpr const char* kInjectorVariable = "BRENNIC_INJECTOR";
// The virtual device as the desktop lists it.
inline constexpr const char* kUinputDeviceName = "brennic virtual keyboard and mouse";

// The kind asked for: the command line's, else the variable's (null or "" for none). None
// with the reason in `error` for a variable that names no kind.
std::optional<InjectorKind> RequestedInjector(InjectorKind fromCommandLine, const char* variable, std::string* error);

struct Injectors {
  std::unique_ptr<input::InputInjector> keys;       // the window thread's
  std::unique_ptr<input::InputInjector> macroKeys;  // MacroThread's
  std::string chosen;                             // one line for the trace
};

// Opens the uinput node; null with the failing call in `error`.
using UinputOpener = std::function<std::unique_ptr<input::UinputPort>(std::string* error)>;

// The injectors for `kind`; none with the reason in `error` when a forced kind cannot be had.
std::optional<Injectors> ChooseInjectors(InjectorKind kind, bool headless, ui::Backend& backend,
                                         const UinputOpener& openUinput, std::string* error);

}  // namespace brennic
