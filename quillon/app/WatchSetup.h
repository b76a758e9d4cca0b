#pragma once
// Where the main window's devices are and how long things take. Tests shorten the timers or
// stop them (0: never fires) and give the device link a manual clock.

#include "platform/hid/HidAccess.h"
#include "platform/pointer/PointerSettings.h"
#include "platform/sys/Clock.h"
#include "platform/sys/RegistryStore.h"

namespace app {

struct WatchSetup {
  hid::Backend& hid;
  sys::Clock& deviceClock;                      // protocol waits and the rescan's quiet time
  pointer::PointerSettings* pointer = nullptr;  // the system page's settings; none in tests
  unsigned batteryPollMs = 60000;
  unsigned iconMs = 1000;
  unsigned profilePollMs = 200;
  // The user's settings store (the image files' last folder); none in tests.
  sys::RegistryStore* store = nullptr;
};

}  // namespace app
