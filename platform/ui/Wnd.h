#pragma once
// CWnd: a window as the programs see it. The object holds the handle; the window layer keeps
// the window's state (ui::Window). Messages arrive at WindowProc, which decodes them once into
// the typed handlers below; a handler a class does not override falls back to Default(), the
// window class's behaviour and then the common one.
//
// Calls that change a window made from another thread are carried to the window's thread as
// messages, so a worker may show, enable, move or retitle a window safely.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gdi/DC.h"
#include "platform/gdi/Rgn.h"
#include "platform/ui/Defs.h"
#include "platform/ui/Messages.h"

class CMenu;
class CDataExchange;

namespace ui {
class Desktop;
}

class CWnd {
public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }
  // The object of a live window (the layer's own plain object for windows made without one).
  static CWnd* FromHandle(HWND hwnd);

  // --- Creation and destruction ---
  virtual BOOL Create(std::string_view className, std::string_view windowName, DWORD style, const CRect& rect,
                      CWnd* parent, UINT id);
  BOOL CreateEx(DWORD exStyle, std::string_view className, std::string_view windowName, DWORD style, const CRect& rect,
                CWnd* parent, UINT id);
  virtual BOOL DestroyWindow();
  // Takes over an existing window (a control made from a template): this object receives its
  // messages from now on, the window's class behaviour stays underneath.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();
  // Called when the object takes over a window, before any message reaches it.
  virtual void PreSubclassWindow() {}
  // Called after the last message; the object may delete itself here.
  virtual void PostNcDestroy() {}

  // --- Messages ---
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // The default processing of the message being handled.
  LRESULT Default();
  // A message on its way to this window or one of its children, before it is dispatched.
  virtual BOOL PreTranslateMessage(MSG* msg) { return FALSE; }
  // WM_COMMAND: menu commands and control notifications. TRUE when handled.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // Messages a parent passes back to the control they are about (owner drawing).
  virtual BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) { return FALSE; }

  // --- Tree ---
  CWnd* GetParent() const;
  CWnd* GetOwner() const;
  CWnd* GetTopLevelParent() const;
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int id);
  CWnd* GetWindow(UINT cmd) const;
  BOOL IsChild(const CWnd* wnd) const;
  std::string GetClassName() const;

  // --- State and geometry ---
  void GetWindowRect(LPRECT rect) const;
  void GetClientRect(LPRECT rect) const;
  void ClientToScreen(CPoint* point) const;
  void ClientToScreen(LPRECT rect) const;
  void ScreenToClient(CPoint* point) const;
  void ScreenToClient(LPRECT rect) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  void CenterWindow(CWnd* alternateOwner = nullptr);
  BOOL ShowWindow(int cmd);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  void SetWindowText(std::string_view text);
  void GetWindowText(std::string& text) const;
  std::string GetWindowText() const;
  int GetWindowTextLength() const;
  // The region is in window coordinates; the window keeps a copy. Null restores the
  // rectangle. Returns nonzero on success.
  int SetWindowRgn(const CRgn* region, BOOL redraw);
  int GetWindowRgn(CRgn* region) const;
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  // Program data kept with the window.
  void SetIcon(const void* icon, BOOL big);
  const void* GetIcon(BOOL big) const;

  // --- Painting ---
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
  void ValidateRect(LPCRECT rect);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT rect = nullptr, CRgn* region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  // A context for the client area (GetWindowDC: the whole window) clipped to what is
  // visible; give it back with ReleaseDC.
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);

  // --- Input ---
  CWnd* SetCapture();
  static CWnd* GetCapture();
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetActiveWindow();
  BOOL SetForegroundWindow();
  static CWnd* GetActiveWindow();

  // --- Timers ---
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* unusedProc = nullptr);
  BOOL KillTimer(UINT_PTR id);

  // --- Menus and boxes ---
  CMenu* GetSystemMenu(BOOL revert);
  // A message box owned by this window (see MessageBox.h).
  int MessageBox(std::string_view text, std::string_view caption = {}, UINT type = MB_OK);

  // --- Data exchange ---
  virtual void DoDataExchange(CDataExchange* dx) {}
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  ui::Desktop* Desktop() const;

protected:
  // Handlers. Each base version performs the default processing of its message.
  virtual int OnCreate(CREATESTRUCT* cs);
  virtual void OnDestroy();
  virtual void OnNcDestroy();
  virtual void OnPaint();
  virtual void OnNcPaint();
  virtual BOOL OnEraseBkgnd(CDC* dc);
  virtual LRESULT OnNcHitTest(CPoint screen);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnRButtonUp(UINT flags, CPoint point);
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnMouseLeave();
  virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint screen);
  virtual void OnNcLButtonDown(UINT hitTest, CPoint screen);
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
  virtual void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  virtual void OnSysKeyUp(UINT key, UINT repeat, UINT flags);
  virtual void OnChar(UINT ch, UINT repeat, UINT flags);
  virtual void OnSetFocus(CWnd* oldWnd);
  virtual void OnKillFocus(CWnd* newWnd);
  virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
  virtual void OnCaptureChanged(CWnd* wnd);
  virtual void OnTimer(UINT_PTR id);
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnMove(int x, int y);
  virtual void OnWindowPosChanged(WINDOWPOS* pos);
  virtual void OnShowWindow(BOOL show, UINT status);
  virtual void OnEnable(BOOL enable);
  virtual void OnClose();
  virtual void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  virtual void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
  // Colours of a child control about to draw; null keeps the control's own background.
  virtual CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT ctlType);
  virtual void OnSysCommand(UINT id, LPARAM lParam);
  virtual UINT OnGetDlgCode();
  virtual BOOL OnDeviceChange(UINT event, ULONG_PTR data);
  virtual BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* data);

  // Decodes the message into a handler call; false when no handler takes it.
  virtual BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

private:
  friend class ui::Desktop;
  MSG current_;
  std::unique_ptr<CMenu> systemMenu_;
  const void* icons_[2] = {nullptr, nullptr};
};
