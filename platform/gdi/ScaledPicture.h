#pragma once
// Pictures decoded for drawing at the program's scale (ProgramScale.h). At scale 1 a picture
// is what its decoder gives. At a larger scale a colour picture comes as its rendition at that
// scale when its bytes are a resource of the program that has one (drawn for that scale, so
// finer than any enlargement), and otherwise enlarged with the smooth filter (Enlarge.h); its
// surface then has that scale and the logical size of the picture. Monochrome pictures stay
// as they are: they are masks.

#include <optional>
#include <span>

#include "platform/gdi/ImageCodec.h"

namespace gdi {

std::optional<DecodedImage> DecodeAtProgramScale(std::span<const std::uint8_t> bytes);
// A picture decoded at scale 1 (from a file, say), brought to the program's scale.
DecodedImage AtProgramScale(DecodedImage picture);

}  // namespace gdi
