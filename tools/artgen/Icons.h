#pragma once
// The programs' icons for the desktop's menus and start-up settings: the configuration
// window's program icon and the monitor's tray icon, each drawn at every size of the hicolor
// theme from the same painters the programs use, so the menu shows what the window and the
// tray show.

#include <string>

namespace artgen {

// The sizes a desktop asks the theme for; others it scales from these.
inline constexpr int kDesktopIconSizes[] = {16, 32, 48, 128, 256};

// Writes ROOT/hicolor/NxN/apps/quillon.png and brennic.png for each size (RGBA PNG).
[[nodiscard]] bool WriteDesktopIcons(const std::string& root);

}  // namespace artgen
