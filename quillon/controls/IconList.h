#pragma once
// A list of small pictures of one size, each drawn with its mask (1 = transparent), for the
// icons of the function menu's items.

#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"

namespace controls {

class IconList {
public:
  IconList(int width, int height) : width_(width), height_(height) {}

  int Count() const { return static_cast<int>(images_.size()); }
  // Copies a colour picture of the list's size and its one-bit mask; the index, or -1.
  int Add(const CBitmap& image, const CBitmap& mask);
  // Draws picture `index` with its top-left at `at`, masked pixels left alone; false for an
  // index the list does not hold.
  bool Draw(CDC& dc, int index, CPoint at) const;
  void Clear() { images_.clear(); }

private:
  struct Entry {
    CBitmap image;  // blackened where the mask is set
    CBitmap mask;
  };
  int width_;
  int height_;
  std::vector<Entry> images_;
};

}  // namespace controls
