#pragma once
// A picture of the main window as the user sees it: its pixels inside its shape (transparent
// outside), with the program's own windows that lie above it (menus, message boxes, tool
// tips) drawn where they are.

#include <string>

#include "platform/ui/Defs.h"

namespace ui {
class Desktop;
}

namespace app {

// Writes the PNG; false, with the reason in `error`, when there is no such window or the file
// cannot be written. Call on the window's thread.
bool SaveWindowShot(ui::Desktop& desktop, HWND window, const std::string& path, std::string* error);

}  // namespace app
