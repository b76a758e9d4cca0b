#include "quillon/controls/PngImage.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/gdi/Blend.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/gdi/Resources.h"
#include "platform/sys/MessageCatalog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

namespace controls {

bool LoadPngResource(CImage& image, unsigned id) {
  image.Destroy();
  auto bytes = gdi::ResourceTable::Program().Find("PNG", id);
  if (!bytes) return false;
  // A picture that does not decode still counts as loaded from the resource; the caller
  // sees the empty image.
  (void)image.Load(*bytes);
  return true;
}

void PremultiplyAlpha(CImage& image) {
  if (image.IsNull() || image.GetBPP() != 32 || image.GetWidth() <= 0) return;
  gdi::PremultiplyAlpha(*image.Surface());
}

void LoadSkinImage(CImage& image, CWnd* owner, unsigned id) {
  (void)LoadPngResource(image, id);  // a missing skin picture is left empty
  if (image.IsNull()) {
    ShowLoadFailure(owner);
    return;
  }
  PremultiplyAlpha(image);
}

namespace {

struct SharedPicture {
  std::weak_ptr<gdi::Surface> pixels;
  bool alpha = false;
};

// The pixels of the pictures alive now, by resource; a picture's pixels go with its last user.
std::mutex& PicturesLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::pair<std::string, unsigned>, SharedPicture>& Pictures() {
  static std::map<std::pair<std::string, unsigned>, SharedPicture> pictures;
  return pictures;
}

}  // namespace

std::unique_ptr<CImage> CreatePngImage(unsigned id, std::string_view type) {
  auto bytes = gdi::ResourceTable::Program().Find(type, id);
  if (!bytes) return nullptr;
  std::lock_guard lock(PicturesLock());
  SharedPicture& shared = Pictures()[{std::string(type), id}];
  auto image = std::make_unique<CImage>();
  if (auto pixels = shared.pixels.lock()) {
    image->Attach(std::move(pixels), shared.alpha);
    return image;
  }
  CImage decoded;
  if (!decoded.Load(*bytes)) return nullptr;
  const bool png = type == "PNG";
  if (png) PremultiplyAlpha(decoded);

  const int depth = decoded.GetBPP();
  const bool alpha = png && depth == 32;
  if (!image->Create(decoded.GetWidth(), decoded.GetHeight(), depth,
                     alpha ? unsigned{CImage::createAlphaChannel} : 0u)) {
    return nullptr;
  }
  // Blending the premultiplied picture onto zeroed pixels copies it exactly.
  CDC* dc = image->GetDC();
  decoded.Draw(dc, 0, 0);
  image->ReleaseDC();
  shared = {image->Surface(), alpha};
  return image;
}

void ShowLoadFailure(CWnd* owner) {
  // No caption of its own: the box shows the default one.
  (void)ui::ShowMessageBox(owner ? owner->GetSafeHwnd() : nullptr, sys::Translate(kLoadFailedText.data()), {}, MB_OK);
}

}  // namespace controls
