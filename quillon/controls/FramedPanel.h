#pragma once
// The pages' translucent panels: a black box blended at alpha 200 inside a dark red frame
// five pixels wide, with an optional caption.

#include <string_view>

#include "platform/gdi/Color.h"
#include "platform/gdi/Geometry.h"

class CWnd;

namespace controls {

enum class CaptionPlacement {
  TopLeft,     // 5 pixels in from the left and top edges
  BottomLeft,  // 30 pixels in from the left edge, bottom-aligned 5 pixels above the bottom
};

void DrawFramedPanel(CWnd* wnd, std::string_view caption, COLORREF captionColor, int captionInset, const CRect& rect,
                     int corner, int fontPoints, CaptionPlacement placement);

}  // namespace controls
