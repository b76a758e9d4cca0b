/*
 * Fills in and resets the pen and brush objects. Stock numbers are turned into ordinary creates
 * with fixed colours, and deleting assigns a default-constructed object, so the same object can be
 * created again afterwards.
 */
#include "platform/gdi/GdiObject.h"

bool CPen::CreatePen(int style, int width, COLORREF color) {
  style_ = style;
  color_ = color;
  created_ = true;
  return true;
}

bool CPen::CreateStockObject(int stock) {
  switch (stock) {
    case WHITE_PEN: return CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    case BLACK_PEN: return CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    case NULL_PEN: return CreatePen(PS_NULL, 1, RGB(0, 0, 0));
    // An unknown number, a brush number included, leaves the pen as it was.
    default: return false;
  }
}

bool CPen::DeleteObject() {
  const bool was = created_;
  *this = CPen();
  return was;
}

bool CBrush::CreateSolidBrush(COLORREF color) {
  color_ = color;
  hollow_ = false;
  created_ = true;
  return true;
}

bool CBrush::CreateStockObject(int stock) {
  switch (stock) {
    case WHITE_BRUSH: return CreateSolidBrush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return CreateSolidBrush(RGB(192, 192, 192));
    case GRAY_BRUSH: return CreateSolidBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return CreateSolidBrush(RGB(64, 64, 64));
    case BLACK_BRUSH: return CreateSolidBrush(RGB(0, 0, 0));
    // Still counts as created: IsHollow(), not the colour, tells it from a black brush.
    case NULL_BRUSH:
      created_ = true;
      hollow_ = true;
      color_ = 0;
      return true;
    default: return false;
  }
}

bool CBrush::DeleteObject() {
  const bool was = created_;
  *this = CBrush();
  return was;
}
