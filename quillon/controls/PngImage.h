#pragma once
// Turning the program's "PNG" resources into pictures ready for per-pixel alpha blending, and
// the one way every skinned control draws them (CImage::Draw: blended when the picture
// carries alpha, copied otherwise, stretched over the destination).

#include <memory>
#include <string_view>

#include "platform/gdi/Image.h"
#include "platform/sys/MessageCatalog.h"

class CWnd;

namespace controls {

// Text of the message box shown when a picture cannot be loaded.
inline constexpr std::string_view kLoadFailedText = N_("没加载成功");

// Loads the "PNG" resource `id` into `image` (which is emptied first). False only when the
// resource is missing; a resource that does not decode returns true and leaves the image
// empty, so callers test image.IsNull() afterwards.
bool LoadPngResource(CImage& image, unsigned id);

// B, G, R := channel * A / 255 rounded down, for a 32-bit image with a width; others are
// left alone.
void PremultiplyAlpha(CImage& image);

// LoadPngResource, then PremultiplyAlpha; an image left empty is reported with the "not
// loaded" message box owned by `owner` instead.
void LoadSkinImage(CImage& image, CWnd* owner, unsigned id);

// A new picture from resource (type, id): premultiplied and marked as carrying alpha when
// the type is "PNG" and the picture is 32 bits; nothing when the resource is missing or
// does not decode. Pictures of the same resource share their pixels (the page buttons load
// the same four dozens of times): they are drawn from, never into.
std::unique_ptr<CImage> CreatePngImage(unsigned id, std::string_view type);

// The "not loaded" message box: no caption, an OK button, owned by `owner`.
void ShowLoadFailure(CWnd* owner);

}  // namespace controls
