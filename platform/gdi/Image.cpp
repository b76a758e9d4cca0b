/*
 * Holds a picture as a bitmap over a shared surface, with a flag that says whether drawing blends
 * its alpha. Creating and loading drop the old picture and then attach a new surface at the
 * program's scale, so a failed load leaves the image null. Every drawing overload ends in the one
 * with a source rectangle, which selects a temporary bitmap over the same surface and blends or
 * copies from it.
 */
#include "platform/gdi/Image.h"

#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/ProgramScale.h"
#include "platform/gdi/ScaledPicture.h"

CImage::CImage() = default;
CImage::~CImage() = default;

bool CImage::Create(int width, int height, int bitsPerPixel, unsigned flags) {
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return false;
  if (!gdi::Surface::SizeIsSane(width, height)) return false;
  // Both checks come before this, so a refused depth or size keeps the old picture; once past here
  // the old one is gone even if the new surface comes out empty.
  Destroy();
  auto surface = gdi::Surface::CreateScaled(width, height, gdi::ProgramScale::Get(), bitsPerPixel);
  if (surface->Empty()) return false;
  bitmap_.Attach(std::move(surface));
  hasAlpha_ = bitsPerPixel == 32 && (flags & createAlphaChannel);
  return true;
}

// The context goes first because it has bitmap_ selected; a pointer obtained from GetDC ends here
// too.
void CImage::Destroy() {
  dc_.reset();
  bitmap_.DeleteObject();
  hasAlpha_ = false;
}

bool CImage::Load(const std::string& path) {
  Destroy();
  auto bytes = gdi::ReadFileBytes(path);
  return bytes && Load(*bytes);
}

bool CImage::Load(std::span<const std::uint8_t> bytes) {
  Destroy();
  auto decoded = gdi::DecodeAtProgramScale(bytes);
  if (!decoded) return false;
  return Attach(std::move(decoded->surface), decoded->hasAlpha);
}

bool CImage::Attach(std::shared_ptr<gdi::Surface> surface, bool hasAlpha) {
  Destroy();
  if (!bitmap_.Attach(std::move(surface))) return false;
  // At 24 bits the fourth byte is unused, so the flag is kept only for a 32-bit surface.
  hasAlpha_ = hasAlpha && bitmap_.Surface()->Depth() == 32;
  return true;
}

bool CImage::Save(const std::string& path) const {
  return !IsNull() && gdi::SavePng(*bitmap_.Surface(), path, hasAlpha_);
}

int CImage::GetWidth() const { return IsNull() ? 0 : bitmap_.Surface()->LogicalWidth(); }
int CImage::GetHeight() const { return IsNull() ? 0 : bitmap_.Surface()->LogicalHeight(); }
int CImage::GetBPP() const { return IsNull() ? 0 : bitmap_.Surface()->Depth(); }
int CImage::GetPitch() const { return IsNull() ? 0 : bitmap_.Surface()->Pitch(); }
void* CImage::GetBits() { return IsNull() ? nullptr : bitmap_.Surface()->Bits(); }
const void* CImage::GetBits() const { return IsNull() ? nullptr : bitmap_.Surface()->Bits(); }

void* CImage::GetPixelAddress(int x, int y) {
  if (IsNull() || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return nullptr;
  // At scale 2 the logical pixel (3, 1) starts at raw pixel (6, 2).
  const int s = bitmap_.Surface()->Scale();
  return &bitmap_.Surface()->At(x * s, y * s);
}

bool CImage::Draw(CDC* dc, const CRect& dest) const { return Draw(dc, dest, CRect(0, 0, GetWidth(), GetHeight())); }

bool CImage::Draw(CDC* dc, const CRect& dest, const CRect& source) const {
  if (IsNull() || !dc) return false;
  CDC src;
  src.CreateCompatibleDC(dc);
  // Selecting needs a mutable bitmap object; the pixels are only read.
  CBitmap view;
  view.Attach(bitmap_.Surface());
  src.SelectObject(&view);
  if (hasAlpha_) {
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = AC_SRC_ALPHA;
    return dc->AlphaBlend(dest.left, dest.top, dest.Width(), dest.Height(), &src, source.left, source.top,
                          source.Width(), source.Height(), blend);
  }
  return dc->StretchBlt(dest.left, dest.top, dest.Width(), dest.Height(), &src, source.left, source.top, source.Width(),
                        source.Height(), SRCCOPY);
}

// Made on first use, then the same context is returned until ReleaseDC or Destroy.
CDC* CImage::GetDC() {
  if (IsNull()) return nullptr;
  if (!dc_) {
    dc_ = std::make_unique<CDC>();
    dc_->CreateCompatibleDC(nullptr);
    dc_->SelectObject(&bitmap_);
  }
  return dc_.get();
}

void CImage::ReleaseDC() { dc_.reset(); }
