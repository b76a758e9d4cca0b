// The program in front on kDE's compositor, kwin_wayland on its virtual backend with Xwayland.

#include "tests/desktops/FocusCases.h"

namespace desktoptest {

std::unique_ptr<Desktop> StartDesktop(const DesktopFolder& folder, std::string* why) { return StartKWin(folder, why); }

}  // namespace desktoptest
