#include "platform/ui/Window.h"

namespace ui {
std::unique_ptr<ClassProc> MakeBuiltinClassProc(const std::string& className) { return nullptr; }
}  // namespace ui
