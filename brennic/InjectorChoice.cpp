#include "brennic/InjectorChoice.h"

namespace brennic {

std::optional<InjectorKind> RequestedInjector(InjectorKind fromCommandLine, const char* variable, std::string* error) {
  // A kind forced on the command line returns before the variable is parsed, so a misspelt
  // variable cannot fail that start.
  if (fromCommandLine != InjectorKind::kAuto || !variable || !*variable) return fromCommandLine;
  if (std::optional<InjectorKind> kind = InjectorKindOf(variable)) return kind;
  if (error) *error = std::string(kInjectorVariable) + " takes uinput or xtest, not: " + variable;
  return std::nullopt;
}

std::optional<Injectors> ChooseInjectors(InjectorKind kind, bool headless, ui::Backend& backend,
                                         const UinputOpener& openUinput, std::string* error) {
  if (kind == InjectorKind::kUinput || (kind == InjectorKind::kAuto && !headless)) {
    std::string problem;
    std::unique_ptr<input::UinputPort> port = openUinput(&problem);
    if (port) {
      // The device's motion is relative: the display's injector places the cursor.
      std::shared_ptr<input::InputInjector> cursor = backend.MakeInjector();
      auto made = input::MakeUinputInjectors(std::move(port), {kUinputDeviceName, 0, 0}, 2, cursor, &problem);
      if (!made.empty()) return Injectors{std::move(made[0]), std::move(made[1]), "input through uinput"};
    }
    if (kind == InjectorKind::kUinput) {
      if (error) *error = "cannot inject through uinput: " + problem;
      return std::nullopt;
    }
    return Injectors{backend.MakeInjector(), backend.MakeInjector(),
                     "input through the display (no uinput: " + problem + ")"};
  }
  return Injectors{backend.MakeInjector(), backend.MakeInjector(),
                   kind == InjectorKind::kXTest ? "input through the display, as asked" : "input through the display"};
}

}  // namespace brennic
