// The program in front on gNOME Shell headless, with our extension enabled.

#include "tests/desktops/FocusCases.h"

namespace desktoptest {

std::unique_ptr<Desktop> StartDesktop(const DesktopFolder& folder, std::string* why) {
  return StartGnomeShell(folder, why);
}

}  // namespace desktoptest
