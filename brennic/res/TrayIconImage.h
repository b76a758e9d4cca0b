#pragma once
// The monitor's tray icon: a mouse seen from above in the maker's red, drawn once at start.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"

namespace brennic {

// A premultiplied picture `size` pixels square; the tray takes 32, the desktop's icon theme
// every size it lists.
std::shared_ptr<const gdi::Surface> MakeTrayIconImage(int size = 32);

// What the tray icon is made of (ui::TrayIconDesc): the picture at 32 px and at the sizes
// panels draw icons at, also on HiDPI screens; and, where the desktop's icon theme has the
// program's icon (the packages install it in hicolor), its name, so a host draws it at any size.
struct TrayIconSet {
  std::shared_ptr<const gdi::Surface> icon;
  std::vector<std::shared_ptr<const gdi::Surface>> sizes;
  std::string themeName;
  std::string themePath;  // a run from the build tree: the icons it drew, not installed
};

inline constexpr const char* kThemeIconName = "brennic";
inline constexpr int kTrayIconSizes[] = {16, 22, 24, 32, 48, 64};

// The pictures at every size, and the theme's icon when a folder of the icon theme has it:
// $XDG_DATA_HOME (~/.local/share) and $XDG_DATA_DIRS (/usr/local/share:/usr/share), then the
// build tree beside `programDir` (packaging/icons, which the build draws).
TrayIconSet MakeTrayIcons(const std::filesystem::path& programDir);
// Where the hicolor theme is looked for, in order: the user's data folder, then the system's.
std::vector<std::filesystem::path> IconThemeFolders();

}  // namespace brennic
