#pragma once
// The monitor's tray icon: a mouse seen from above in the maker's red, drawn once at start.

#include <memory>

#include "platform/gdi/Surface.h"

namespace brennic {

// A premultiplied 32 x 32 picture.
std::shared_ptr<const gdi::Surface> MakeTrayIconImage();

}  // namespace brennic
