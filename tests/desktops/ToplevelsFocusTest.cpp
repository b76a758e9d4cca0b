// The program in front on a wlroots compositor heard only through its list of toplevels (sway, with the session
// telling no $SWAYSOCK): native programs by their application id.

#include "tests/desktops/FocusCases.h"

namespace desktoptest {

std::unique_ptr<Desktop> StartDesktop(const DesktopFolder& folder, std::string* why) {
  return StartSway(folder, SwayHeard::kToplevels, why);
}

}  // namespace desktoptest
