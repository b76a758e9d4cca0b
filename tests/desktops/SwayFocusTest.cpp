// The program in front on sway headless, heard through its IPC.

#include "tests/desktops/FocusCases.h"

namespace desktoptest {

std::unique_ptr<Desktop> StartDesktop(const DesktopFolder& folder, std::string* why) {
  return StartSway(folder, SwayHeard::kIpc, why);
}

}  // namespace desktoptest
