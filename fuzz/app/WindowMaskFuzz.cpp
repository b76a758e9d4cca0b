// The window's mask file (Skin\MASKBackGround.bmp beside the program) is a file a user may
// replace: any bytes either decode to a picture whose region stays within it, or are no mask.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/gdi/ImageCodec.h"
#include "quillon/app/WndRegion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto decoded = gdi::DecodeImage(std::span<const std::uint8_t>(data, size));
  if (!decoded) return 0;
  CBitmap mask;
  if (!mask.Attach(decoded->surface)) return 0;
  app::CWndRegion shape;
  const std::optional<CRgn> region = shape.BitmapToRegion(mask);
  if (shape.width != decoded->surface->Width() || shape.height != decoded->surface->Height()) std::abort();
  if (region) {
    CRect box;
    region->GetRgnBox(&box);
    if (!box.IsRectEmpty() && (box.left < 0 || box.top < 0 || box.right > shape.width || box.bottom > shape.height)) {
      std::abort();
    }
  }
  return 0;
}
