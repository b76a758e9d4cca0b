// The program in front on x11: Xvfb with openbox.

#include "tests/desktops/FocusCases.h"

namespace desktoptest {

std::unique_ptr<Desktop> StartDesktop(const DesktopFolder& folder, std::string* why) {
  return StartOpenbox(folder, why);
}

}  // namespace desktoptest
