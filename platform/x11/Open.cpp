// The backend a program runs on, defined here with the backends so that no program includes
// a backend's header: the X11 display when there is one, the headless backend when asked for.

#include "platform/headless/HeadlessBackend.h"
#include "platform/ui/Backend.h"
#include "platform/x11/Register.h"

namespace ui {

std::unique_ptr<Backend> OpenBackend(bool headless, std::optional<int> scale) {
  x11::RegisterBackend();
  auto backend = ChooseBackend(headless, [headless]() -> std::unique_ptr<Backend> {
    if (headless) return headless::MakeBackend();
    return nullptr;
  });
  if (backend && scale) backend->RequestScale(*scale);
  return backend;
}

}  // namespace ui
