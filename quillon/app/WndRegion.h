#pragma once
// CWndRegion: the window shape of the skin. BitmapToRegion turns a mask bitmap into a region
// (every non-white pixel belongs to the window) and keeps the mask's width and height.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Rgn.h"

namespace app {

class CWndRegion {
public:
  virtual ~CWndRegion() = default;

  int height = 0;
  int width = 0;

  // The runs of non-white pixels of `bitmap`, row by row, as one region; none when its pixels
  // cannot be had at 32 bits. Width and height are kept either way.
  std::optional<CRgn> BitmapToRegion(const CBitmap& bitmap);

  // Bytes of the colour table that follows a bitmap header of `headerSize` bytes: three per
  // entry after a core header (12 bytes), four otherwise; the used-colour count of an info
  // header when it is not 0, else 2, 16 or 256 entries for 1, 4 or 8 bits and none deeper.
  static int ColorTableBytes(std::uint32_t headerSize, int bitsPerPixel, std::uint32_t colorsUsed);
};

// The white pixel value that lies outside the window.
constexpr std::uint32_t kTransparentMaskColor = 0x00FFFFFF;

// The mask file when it is a regular file holding a picture, else the mask resource; false
// when neither loads.
bool LoadSkinMask(CBitmap& mask, const std::string& file, unsigned resourceId);

}  // namespace app
