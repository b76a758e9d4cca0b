/*
 * Holds one registered display factory behind a mutex, the latest registration replacing an
 * earlier one, and picks between it and the headless factory.
 */
#include "platform/ui/Backend.h"

#include <cstdlib>
#include <mutex>

namespace ui {

namespace {
// The display backend the program linked, registered once at start.
struct DisplayBackendSlot {
  std::mutex mutex;
  BackendFactory factory;
};
DisplayBackendSlot& Slot() {
  static DisplayBackendSlot slot;
  return slot;
}
}  // namespace

void RegisterDisplayBackend(BackendFactory factory) {
  std::lock_guard lock(Slot().mutex);
  Slot().factory = std::move(factory);
}

std::unique_ptr<Backend> ChooseBackend(bool headlessRequested, const BackendFactory& headless) {
  BackendFactory display;
  {
    // Copied out so that the factory runs without the lock held; when it returns null, the
    // headless one is used.
    std::lock_guard lock(Slot().mutex);
    display = Slot().factory;
  }
  const char* name = std::getenv("DISPLAY");
  if (!headlessRequested && display && name && *name) {
    if (auto backend = display()) return backend;
  }
  return headless();
}

}  // namespace ui
