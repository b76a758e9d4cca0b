#pragma once
// The standard controls as the programs use them. Each class is a thin wrapper that talks to
// its window with messages; the behaviour belongs to the window class (button, edit, static,
// progress, trackbar, tooltip), so a program class derived from CButton that takes over a
// template's button keeps the button behaviour underneath its own handlers.

#include <string>
#include <string_view>

#include "platform/ui/Wnd.h"

class CButton : public CWnd {
public:
  BOOL Create(std::string_view caption, DWORD style, const CRect& rect, CWnd* parent, UINT id);
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
  UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
  void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight); }
  UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
  // Owner-drawn buttons draw here (the parent passes WM_DRAWITEM back to the button).
  virtual void DrawItem(LPDRAWITEMSTRUCT dis) {}
  BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CStatic : public CWnd {
public:
  BOOL Create(std::string_view text, DWORD style, const CRect& rect, CWnd* parent, UINT id = 0xFFFF);
};

class CEdit : public CWnd {
public:
  BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
  // Most UTF-16 units the user may type (0 = the largest).
  void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max); }
  void LimitText(UINT max) { SetLimitText(max); }
  UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
  // Character positions; the caret goes to `end`.
  void SetSel(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
  void GetSel(int& start, int& end) const;
};

class CProgressCtrl : public CWnd {
public:
  BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
  void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
  int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
  int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
  int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
  int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};

// A trackbar that keeps its range and position and draws a plain channel and thumb; the
// programs draw their own sliders over it.
class CSliderCtrl : public CWnd {
public:
  BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
  void SetRange(int min, int max, BOOL redraw = FALSE);
  int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
  int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
  void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
  int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
};

// A tool registered with a tooltip control.
struct TOOLINFO {
  HWND hwnd = nullptr;
  std::string text;
};

// Tooltip control styles.
enum : DWORD { TTS_ALWAYSTIP = 0x1, TTS_NOPREFIX = 0x2 };

// A tooltip: a small top-level window that shows a tool's text after the pointer has rested
// on the tool, fed by RelayEvent with the tool's mouse messages.
class CToolTipCtrl : public CWnd {
public:
  BOOL Create(CWnd* parent, DWORD style = 0);
  BOOL AddTool(CWnd* tool, std::string_view text);
  void UpdateTipText(std::string_view text, CWnd* tool);
  std::string GetText(CWnd* tool) const;
  int SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
  void RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
  void Activate(BOOL active) { SendMessage(TTM_ACTIVATE, active); }
};

// Delay before a tooltip shows, in milliseconds of the desktop's clock.
constexpr UINT kToolTipDelayMs = 500;
