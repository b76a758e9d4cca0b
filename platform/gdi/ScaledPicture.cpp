/*
 * Brings decoded colour pictures to the scale that ProgramScale reports, preferring a finer
 * rendition from the program's resources and enlarging the ordinary picture when none is usable.
 */
#include "platform/gdi/ScaledPicture.h"

#include "platform/gdi/Enlarge.h"
#include "platform/gdi/ProgramScale.h"
#include "platform/gdi/Resources.h"

namespace gdi {

std::optional<DecodedImage> DecodeAtProgramScale(std::span<const std::uint8_t> bytes) {
  const int scale = ProgramScale::Get();
  if (scale > 1) {
    // The lookup goes by address and length, so a copy of the resource's bytes finds no rendition
    // and is enlarged.
    if (auto finer = ResourceTable::Program().RenditionOf(bytes, scale)) {
      if (auto picture = DecodeImage(*finer);
          picture && !picture->surface->IsMonochrome() && picture->surface->SetScale(scale)) {
        return picture;
      }
    }
  }
  auto picture = DecodeImage(bytes);
  if (!picture) return std::nullopt;
  return AtProgramScale(std::move(*picture));
}

DecodedImage AtProgramScale(DecodedImage picture) {
  const int scale = ProgramScale::Get();
  // A surface already above scale 1 is not enlarged twice.
  if (scale == 1 || !picture.surface || picture.surface->IsMonochrome() || picture.surface->Scale() != 1) {
    return picture;
  }
  auto enlarged = Enlarge(*picture.surface, scale, picture.hasAlpha);
  if (enlarged->Empty()) return picture;  // too large to enlarge: drawn stretched instead
  picture.surface = std::move(enlarged);
  return picture;
}

}  // namespace gdi
