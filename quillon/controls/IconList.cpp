/*
 * Keeps its own copies of pictures and masks and draws them with transparent areas. Add blackens
 * each picture where its mask is set, and Draw depends on that: it clears the picture's shape in
 * the target with the mask, then ORs the picture in.
 */
#include "quillon/controls/IconList.h"

namespace controls {

namespace {

bool CopyBitmap(const CBitmap& from, CBitmap& to, int width, int height, unsigned depth) {
  // A picture of another size is refused, not scaled.
  if (!from.IsCreated() || from.GetSize() != CSize(width, height)) return false;
  if (!to.CreateBitmap(width, height, 1, depth, nullptr)) return false;
  CDC source, dest;
  source.CreateCompatibleDC(nullptr);
  dest.CreateCompatibleDC(nullptr);
  CBitmap view;
  view.Attach(from.Surface());
  source.SelectObject(&view);
  dest.SelectObject(&to);
  return dest.BitBlt(0, 0, width, height, &source, 0, 0, SRCCOPY);
}

}  // namespace

int IconList::Add(const CBitmap& image, const CBitmap& mask) {
  Entry entry;
  // The entry joins the list only at the end, so a failed copy leaves the list unchanged.
  if (!CopyBitmap(image, entry.image, width_, height_, 24)) return -1;
  if (!CopyBitmap(mask, entry.mask, width_, height_, 1)) return -1;
  CDC pictureDC, maskDC;
  pictureDC.CreateCompatibleDC(nullptr);
  maskDC.CreateCompatibleDC(nullptr);
  pictureDC.SelectObject(&entry.image);
  maskDC.SelectObject(&entry.mask);
  // Mask bit 1 becomes black and 0 white, so the AND clears just the transparent pixels.
  pictureDC.SetBkColor(RGB(0, 0, 0));
  pictureDC.SetTextColor(RGB(255, 255, 255));
  pictureDC.BitBlt(0, 0, width_, height_, &maskDC, 0, 0, SRCAND);
  images_.push_back(std::move(entry));
  return Count() - 1;
}

bool IconList::Draw(CDC& dc, int index, CPoint at) const {
  if (index < 0 || index >= Count()) return false;
  const Entry& entry = images_[static_cast<size_t>(index)];
  CDC pictureDC, maskDC;
  pictureDC.CreateCompatibleDC(&dc);
  maskDC.CreateCompatibleDC(&dc);
  CBitmap image, mask;
  image.Attach(entry.image.Surface());
  mask.Attach(entry.mask.Surface());
  pictureDC.SelectObject(&image);
  maskDC.SelectObject(&mask);
  // The opposite colours to those in Add: masked pixels become white and keep the target.
  const COLORREF text = dc.SetTextColor(RGB(0, 0, 0));
  const COLORREF bk = dc.SetBkColor(RGB(255, 255, 255));
  dc.BitBlt(at.x, at.y, width_, height_, &maskDC, 0, 0, SRCAND);
  dc.SetTextColor(text);
  dc.SetBkColor(bk);
  return dc.BitBlt(at.x, at.y, width_, height_, &pictureDC, 0, 0, SRCPAINT);
}

}  // namespace controls
