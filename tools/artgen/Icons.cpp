/*
 * Paints two program icons at each size in kDesktopIconSizes and writes them as RGBA PNGs into an
 * icon theme folder tree. Both end as straight-alpha surfaces from Canvas::ToRgba; the tray image
 * passes through FromPremultiplied first. A folder that cannot be created ends the run at once,
 * while a failed file is reported and the remaining ones are still tried.
 */
#include "tools/artgen/Icons.h"

#include <cstdio>
#include <filesystem>

#include "brennic/res/TrayIconImage.h"
#include "tools/artgen/Artwork.h"
#include "tools/artgen/Writers.h"

namespace artgen {

namespace {

// The tray icon is kept premultiplied for blending; a PNG wants straight alpha.
Canvas FromPremultiplied(const gdi::Surface& image) {
  Canvas c(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const gdi::Pixel p = image.At(x, y);
      const float a = static_cast<float>(p >> 24);
      // Skipping alpha 0 avoids a division by zero, and such a pixel has no colour to recover. For
      // alpha 128, a stored red of 64 becomes 64 * 255 / 128 = 127.5.
      if (a == 0) continue;
      const float unmultiply = 255.0f / a;
      c.SetPixel(x, y, Rgba{((p >> 16) & 0xFF) * unmultiply, ((p >> 8) & 0xFF) * unmultiply,
                            (p & 0xFF) * unmultiply, a / 255.0f});
    }
  }
  return c;
}

}  // namespace

bool WriteDesktopIcons(const std::string& root) {
  bool ok = true;
  for (int size : kDesktopIconSizes) {
    const std::string dimension = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = std::filesystem::path(root) / "hicolor" / dimension / "apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      std::fprintf(stderr, "artgen: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
      return false;
    }
    const gdi::Surface quillon = PaintProgramIcon(size).ToRgba();
    const gdi::Surface brennic = FromPremultiplied(*brennic::MakeTrayIconImage(size)).ToRgba();
    for (const auto& [name, pixels] : {std::pair{"quillon.png", &quillon}, std::pair{"brennic.png", &brennic}}) {
      const std::string path = (folder / name).string();
      if (!WriteRgbaPng(*pixels, path)) {
        std::fprintf(stderr, "artgen: writing %s failed\n", path.c_str());
        ok = false;
      }
    }
  }
  return ok;
}

}  // namespace artgen
