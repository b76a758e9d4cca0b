#pragma once
// A constant-alpha blend of one colour over a rectangle: a one-pixel source of that colour
// stretched over the target, as the translucent boxes and panels are drawn.

#include <cstdint>

#include "platform/gdi/DC.h"

namespace controls {

void BlendColor(CDC& dc, const CRect& rect, COLORREF color, std::uint8_t alpha);

}  // namespace controls
