#pragma once
// The pages' translucent panels: a black box blended at alpha 200 inside a dark red frame
// five pixels wide, with an optional caption.

#include <string_view>

#include "platform/gdi/Color.h"
#include "platform/gdi/Geometry.h"

class CDC;
class CWnd;

namespace controls {

enum class CaptionPlacement {
  TopLeft,     // 5 pixels in from the left and top edges
  BottomLeft,  // 30 pixels in from the left edge, bottom-aligned 5 pixels above the bottom
};

void DrawFramedPanel(CWnd* wnd, std::string_view caption, COLORREF captionColor, int captionInset, const CRect& rect,
                     int corner, int fontPoints, CaptionPlacement placement);
// The same on a context the caller holds, e.g. its paint context, so that the panel stays
// inside the area being painted. The context's state is restored afterwards.
void DrawFramedPanel(CDC& dc, std::string_view caption, COLORREF captionColor, int captionInset, const CRect& rect,
                     int corner, int fontPoints, CaptionPlacement placement);

}  // namespace controls
