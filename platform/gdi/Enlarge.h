#pragma once
// Pictures made for a finer screen when no finer rendition of them exists: every pixel of the
// source becomes scale x scale pixels, their colours from a cubic filter (Catmull-Rom, the
// sharpest of the smooth ones: edges stay crisp, flat areas stay flat, no blocks), taken on
// premultiplied colour so transparent pixels lend no colour to their neighbours.

#include <memory>

#include "platform/gdi/Surface.h"

namespace gdi {

// A copy of `source` (scale 1, depth 24 or 32) at `scale`: the same logical size, scale times
// the pixels each way. `straightAlpha`: the source's alpha byte is meaningful and its colours
// are not premultiplied (as the decoders give them); the result keeps that form. Otherwise the
// colours are filtered as they are (premultiplied alpha, or no alpha at all). A monochrome
// source has each pixel repeated instead, so it stays black and white.
std::shared_ptr<Surface> Enlarge(const Surface& source, int scale, bool straightAlpha);

}  // namespace gdi
