#pragma once
// The monitor's tray icon: a mouse seen from above in the maker's red, drawn once at start.

#include <memory>

#include "platform/gdi/Surface.h"

namespace brennic {

// A premultiplied picture `size` pixels square; the tray takes 32, the desktop's icon theme
// every size it lists.
std::shared_ptr<const gdi::Surface> MakeTrayIconImage(int size = 32);

}  // namespace brennic
