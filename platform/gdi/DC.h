#pragma once
// A device context: a painter bound to one surface. Logical coordinates become device
// coordinates through the window and viewport origins (device = logical - window origin +
// viewport origin); device coordinates become surface coordinates through the surface
// origin, which is where a child window's client area lies on its top-level surface.
//
// Output is clipped to the surface, to the device clip set by the window layer (the window's
// visible area and shape) and to the clip region the caller selects; both clips are given in
// device coordinates. Every drawing call translates, clips, returns early when nothing is
// left, and then runs one pixel loop chosen once per call.
//
// All of this is in logical pixels. On a surface of a larger scale (Surface.h) each logical
// pixel is scale x scale of its pixels: fills, lines and frames cover whole blocks, a blit
// between surfaces of one scale copies pixel for pixel (of different scales, it stretches),
// and text is laid out with the font's logical metrics and drawn with glyphs rendered at
// scale times its size, so it stays sharp and measures the same at every scale.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/FontEngine.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Rgn.h"
#include "platform/gdi/Surface.h"

// Background modes.
enum BkMode : int { TRANSPARENT = 1, OPAQUE = 2 };

// Raster operations of BitBlt / StretchBlt / PatBlt (S = source, D = destination, P = brush).
enum RasterOp : std::uint32_t {
  SRCCOPY = 0xCC,     // S
  SRCPAINT = 0xEE,    // S | D
  SRCAND = 0x88,      // S & D
  SRCINVERT = 0x66,   // S ^ D
  NOTSRCCOPY = 0x33,  // ~S
  DSTINVERT = 0x55,   // ~D
  PATCOPY = 0xF0,     // P
  BLACKNESS = 0x00,
  WHITENESS = 0xFF,
};

// DrawText formats.
enum DrawTextFormat : unsigned {
  DT_TOP = 0,
  DT_LEFT = 0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800,
  DT_END_ELLIPSIS = 0x8000,
};

// AlphaBlend parameters: constant alpha applied to the whole source, and AC_SRC_ALPHA when
// the source pixels carry premultiplied alpha.
enum : std::uint8_t { AC_SRC_OVER = 0, AC_SRC_ALPHA = 1 };
struct BLENDFUNCTION {
  std::uint8_t BlendOp = AC_SRC_OVER;
  std::uint8_t BlendFlags = 0;
  std::uint8_t SourceConstantAlpha = 255;
  std::uint8_t AlphaFormat = 0;
};

enum MapMode : int { MM_TEXT = 1 };
enum DeviceCap : int { HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, LOGPIXELSX = 88, LOGPIXELSY = 90 };

struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
};

class CDC {
public:
  CDC();
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // --- Binding (the window layer and memory contexts) ---
  // Draw into the given surface; device (0, 0) lies at surfaceOrigin on it. Resets the
  // drawing state, keeps no device clip.
  void BindSurface(std::shared_ptr<gdi::Surface> surface, CPoint surfaceOrigin = {});
  void SetSurfaceOrigin(CPoint surfaceOrigin);
  CPoint GetSurfaceOrigin() const { return surfaceOrigin_; }
  // The area the window layer lets this context draw into, in device coordinates; nothing
  // means the whole surface.
  void SetDeviceClip(std::optional<gdi::Region> deviceClip);
  const std::shared_ptr<gdi::Surface>& Surface() const { return surface_; }
  bool IsBound() const { return surface_ != nullptr; }
  const void* GetSafeHdc() const { return IsBound() ? this : nullptr; }

  // A memory context: starts with a 1 x 1 monochrome bitmap, like a fresh one on any screen.
  bool CreateCompatibleDC(CDC* reference);
  bool DeleteDC();
  bool IsMemoryDC() const { return memory_; }
  bool IsPrinting() const { return false; }
  int GetDeviceCaps(int index) const;

  // --- Selection ---
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  // Memory contexts only; returns the bitmap it displaced, or null on failure.
  CBitmap* SelectObject(CBitmap* bitmap);
  // Dispatches on the object's kind; for restoring what a Select call returned.
  CGdiObject* SelectObject(CGdiObject* object);
  CGdiObject* SelectStockObject(int stock);
  CPen* GetCurrentPen() const { return state_.pen; }
  CBrush* GetCurrentBrush() const { return state_.brush; }
  CFont* GetCurrentFont() const { return state_.font; }
  CBitmap* GetCurrentBitmap() const { return bitmap_; }

  // --- Attributes ---
  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const { return state_.textColor; }
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const { return state_.bkColor; }
  int SetBkMode(int mode);
  int GetBkMode() const { return state_.bkMode; }
  int SetStretchBltMode(int mode) { return 1; }

  // --- Coordinates ---
  int SetMapMode(int mode);
  int GetMapMode() const { return MM_TEXT; }
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(CPoint p) { return SetViewportOrg(p.x, p.y); }
  CPoint OffsetViewportOrg(int dx, int dy);
  CPoint GetViewportOrg() const { return state_.viewportOrg; }
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(CPoint p) { return SetWindowOrg(p.x, p.y); }
  CPoint GetWindowOrg() const { return state_.windowOrg; }
  // Extents are stored and reported only: every mapping here is one logical unit per pixel.
  CSize SetWindowExt(CSize size);
  CSize SetViewportExt(CSize size);
  CSize GetWindowExt() const { return state_.windowExt; }
  CSize GetViewportExt() const { return state_.viewportExt; }
  void LPtoDP(LPRECT rect) const;
  void LPtoDP(CPoint* point) const;
  void DPtoLP(LPRECT rect) const;
  void DPtoLP(CPoint* point) const;

  // --- State stack ---
  int SaveDC();
  // level > 0 restores that level, level < 0 goes that many levels back.
  bool RestoreDC(int level);

  // --- Clipping (regions in device coordinates, rectangles in logical ones) ---
  // Null clears the selected clip. Returns the kind of the resulting clip area.
  int SelectClipRgn(CRgn* region);
  int IntersectClipRect(int left, int top, int right, int bottom);
  int IntersectClipRect(LPCRECT rect) { return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom); }
  int ExcludeClipRect(int left, int top, int right, int bottom);
  int ExcludeClipRect(LPCRECT rect) { return ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom); }
  // Bounding box of the drawable area in logical coordinates.
  int GetClipBox(LPRECT box) const;
  bool PtVisible(int x, int y) const;

  // --- Filling and lines ---
  // Fills with one colour and, like the framework always did, leaves that colour as the
  // background colour.
  void FillSolidRect(LPCRECT rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  void FillRect(LPCRECT rect, CBrush* brush);
  // A one-pixel frame inside the rectangle, in the brush's colour.
  void FrameRect(LPCRECT rect, CBrush* brush);
  // Outline with the pen, interior with the brush; right and bottom excluded.
  bool Rectangle(int left, int top, int right, int bottom);
  bool Rectangle(LPCRECT rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
  // A one-pixel line from the current position up to, not including, (x, y).
  bool LineTo(int x, int y);
  bool LineTo(CPoint p) { return LineTo(p.x, p.y); }
  CPoint GetCurrentPosition() const { return state_.penPos; }
  void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  // A dotted frame drawn by inverting pixels: drawing it twice restores the pixels.
  void DrawFocusRect(LPCRECT rect);
  // Returns the colour set, or CLR_INVALID outside the drawable area.
  COLORREF SetPixel(int x, int y, COLORREF color);
  COLORREF SetPixel(CPoint p, COLORREF color) { return SetPixel(p.x, p.y, color); }
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(CPoint p) const { return GetPixel(p.x, p.y); }

  // --- Blits ---
  bool PatBlt(int x, int y, int width, int height, std::uint32_t rop);
  bool BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, std::uint32_t rop);
  bool StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int widthSrc, int heightSrc,
                  std::uint32_t rop);
  // Source-over blending; false when the source rectangle leaves the source surface or a
  // size is negative.
  bool AlphaBlend(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int widthSrc, int heightSrc,
                  BLENDFUNCTION blend);

  // --- Text (UTF-8) ---
  // Returns the height of the text drawn (or measured with DT_CALCRECT), 0 on failure.
  int DrawText(std::string_view text, LPRECT rect, unsigned format);
  bool TextOut(int x, int y, std::string_view text);
  CSize GetTextExtent(std::string_view text) const;
  bool GetTextMetrics(TEXTMETRIC* metrics) const;

private:
  struct State {
    CPoint viewportOrg;
    CPoint windowOrg;
    CSize windowExt{1, 1};
    CSize viewportExt{1, 1};
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    CPoint penPos;
    std::optional<gdi::Region> clip;  // device coordinates
    CPen* pen = nullptr;
    CBrush* brush = nullptr;
    CFont* font = nullptr;
    CPen penValue;
    CBrush brushValue;
    std::shared_ptr<gdi::Font> fontValue;
  };

  CPoint ToSurface(int x, int y) const;
  CRect ToSurface(const CRect& logical) const;
  void UpdateClip();
  void ResetState();
  // The selected font, or the default font of a fresh context.
  std::shared_ptr<gdi::Font> CurrentFont() const;
  int DepthOf() const { return surface_ ? surface_->Depth() : 32; }
  void FillSurfaceRect(const CRect& surfaceRect, COLORREF color);
  void InvertSurfaceRect(const CRect& surfaceRect);
  bool BlitFrom(const CRect& dst, const CDC* source, const CRect& src, std::uint32_t rop);
  void DrawTextLine(gdi::Font& font, std::u32string_view text, int x, int top, const CRect& surfaceClip);
  // Tells an installed text probe (TextProbe.h) of a line about to be drawn from `x` (surface
  // coordinates), `width` pixels wide, inside `surfaceClip`.
  void ReportLine(gdi::Font& font, std::u32string_view line, int width, int x, const CRect& surfaceClip,
                  bool ellipsis) const;

  std::shared_ptr<gdi::Surface> surface_;
  int scale_ = 1;  // the surface's
  CPoint surfaceOrigin_;
  std::optional<gdi::Region> deviceClip_;
  // Everything that limits drawing, in surface coordinates.
  gdi::Region effectiveClip_;
  bool memory_ = false;
  CBitmap* bitmap_ = nullptr;
  std::unique_ptr<CBitmap> initialBitmap_;

  State state_;
  std::vector<State> saved_;
  CPen defaultPen_;
  CBrush defaultBrush_;
  CFont defaultFont_;
  CPen stockPens_[3];
  CBrush stockBrushes_[6];
};
