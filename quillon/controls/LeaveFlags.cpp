/*
 * Holds the program's single set of flags, created on first use.
 */
#include "quillon/controls/LeaveFlags.h"

namespace controls {

SharedLeaveFlags& SharedLeaveFlags::Instance() {
  static SharedLeaveFlags flags;
  return flags;
}

void SharedLeaveFlags::Reset() {
  alphaButton = false;
  checkRadio = false;
}

}  // namespace controls
