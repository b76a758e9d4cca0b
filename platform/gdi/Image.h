#pragma once
// A picture that keeps the depth of its source: a PNG with alpha is 32 bits per pixel with
// the alpha flag set, a palette or RGB PNG is 24 bits. Pixels are top row first with a
// positive pitch; a 24-bit image is held as 32-bit words whose fourth byte is unused, so
// GetPitch() is 4 * width at every depth.
//
// Sizes and positions are logical pixels; an image the program makes or loads has the
// program's scale (ProgramScale.h), and its raw pixels (GetBits, GetPitch, Surface) are that
// many times as many each way: GetPixelAddress gives the first pixel of a logical pixel.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"

class CImage {
public:
  enum CreateFlags : unsigned { createAlphaChannel = 1 };

  CImage();
  ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // A zeroed image of 24 or 32 bits per pixel.
  bool Create(int width, int height, int bitsPerPixel, unsigned flags = 0);
  void Destroy();
  // PNG or BMP from a file or from bytes in memory, at the program's scale (ScaledPicture.h);
  // on failure the image stays not loaded.
  bool Load(const std::string& path);
  bool Load(std::span<const std::uint8_t> bytes);
  // Takes over a decoded surface.
  bool Attach(std::shared_ptr<gdi::Surface> surface, bool hasAlpha);
  // PNG, with alpha when the image has it.
  [[nodiscard]] bool Save(const std::string& path) const;

  bool IsNull() const { return !bitmap_.IsCreated(); }
  int GetWidth() const;
  int GetHeight() const;
  int GetBPP() const;
  int GetPitch() const;
  void* GetBits();
  const void* GetBits() const;
  void* GetPixelAddress(int x, int y);
  bool HasAlpha() const { return hasAlpha_; }
  void SetHasAlphaChannel(bool hasAlpha) { hasAlpha_ = hasAlpha; }
  const std::shared_ptr<gdi::Surface>& Surface() const { return bitmap_.Surface(); }

  // Whole image stretched over the destination: per-pixel alpha blending (premultiplied
  // source, constant alpha 255) when the image has alpha, a plain copy otherwise.
  bool Draw(CDC* dc, const CRect& dest) const;
  bool Draw(CDC* dc, int x, int y) const { return Draw(dc, CRect(x, y, x + GetWidth(), y + GetHeight())); }
  bool Draw(CDC* dc, int x, int y, int width, int height) const { return Draw(dc, CRect(x, y, x + width, y + height)); }
  bool Draw(CDC* dc, const CRect& dest, const CRect& source) const;

  // A memory context drawing into the image, valid until ReleaseDC.
  CDC* GetDC();
  void ReleaseDC();

private:
  CBitmap bitmap_;
  bool hasAlpha_ = false;
  std::unique_ptr<CDC> dc_;
};
