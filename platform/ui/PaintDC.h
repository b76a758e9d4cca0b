#pragma once
// Device contexts bound to a window: CPaintDC inside WM_PAINT (clipped to the area being
// painted, after WM_ERASEBKGND), CClientDC for the client area and CWindowDC for the whole
// window at any time. All draw straight onto the top-level window's surface and show what
// they drew when they go.

#include "platform/gdi/DC.h"
#include "platform/ui/Defs.h"

class CWnd;

struct PAINTSTRUCT {
  CRect rcPaint;
  BOOL fErase = FALSE;  // TRUE when the background still needs erasing
};

class CPaintDC : public CDC {
public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;

private:
  HWND hwnd_;
};

class CClientDC : public CDC {
public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

private:
  HWND hwnd_;
};

class CWindowDC : public CDC {
public:
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

private:
  HWND hwnd_;
};
