#include "platform/ui/Backend.h"
#include "platform/x11/X11Backend.h"

namespace x11 {

void RegisterBackend() {
  // The display connection comes with the backend itself; until then there is none to open.
  ui::RegisterDisplayBackend([]() -> std::unique_ptr<ui::Backend> { return nullptr; });
}

}  // namespace x11
