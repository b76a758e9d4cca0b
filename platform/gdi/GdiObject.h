#pragma once
// Drawing objects that a device context selects: pens, brushes (here) and fonts, bitmaps
// and regions (their own headers). A device context copies what it needs from a selected
// object, so deleting or changing an object never leaves a context pointing at freed data.

#include "platform/gdi/Color.h"

class CGdiObject {
public:
  virtual ~CGdiObject() = default;
  virtual bool IsCreated() const = 0;
  virtual bool DeleteObject() = 0;
  // Non-null when created, as the programs test it.
  const void* GetSafeHandle() const { return IsCreated() ? this : nullptr; }
};

enum PenStyle : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5 };

// Stock objects a context can select by number.
enum StockObject : int {
  WHITE_BRUSH = 0,
  LTGRAY_BRUSH = 1,
  GRAY_BRUSH = 2,
  DKGRAY_BRUSH = 3,
  BLACK_BRUSH = 4,
  NULL_BRUSH = 5,
  HOLLOW_BRUSH = NULL_BRUSH,
  WHITE_PEN = 6,
  BLACK_PEN = 7,
  NULL_PEN = 8,
  SYSTEM_FONT = 13,
  DEFAULT_GUI_FONT = 17,
};

// Pens are one pixel wide whatever width is asked for; the programs use no other.
class CPen : public CGdiObject {
public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  bool CreatePen(int style, int width, COLORREF color);
  bool CreateStockObject(int stock);
  bool IsCreated() const override { return created_; }
  bool DeleteObject() override;

  int Style() const { return style_; }
  COLORREF Color() const { return color_; }

private:
  bool created_ = false;
  int style_ = PS_SOLID;
  COLORREF color_ = 0;
};

// Solid or hollow brushes.
class CBrush : public CGdiObject {
public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  bool CreateSolidBrush(COLORREF color);
  bool CreateStockObject(int stock);
  bool IsCreated() const override { return created_; }
  bool DeleteObject() override;

  bool IsHollow() const { return hollow_; }
  COLORREF Color() const { return color_; }

private:
  bool created_ = false;
  bool hollow_ = false;
  COLORREF color_ = 0;
};
