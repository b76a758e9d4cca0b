/*
 * Turns window messages into calls of CWnd's virtual handlers and carries out the class's
 * operations on the window records. WindowProc keeps the message in current_ and offers it to
 * OnWndMsg, which unpacks the parameters and calls a handler. A base handler calls Default, which
 * passes the kept message to DefWindowProc: first the built-in class behaviour, then
 * CommonDefault. An override therefore replaces the default unless it calls the base handler or
 * Default. The objects hold a handle and look the record up when needed, so a window already gone
 * yields null or zero in most queries. The device contexts at the end begin their work on
 * construction and show or finish it on destruction.
 */
#include "platform/ui/Wnd.h"

#include <cassert>

#include "platform/sys/MessageCatalog.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowQuery.h"

using ui::Desktop;

namespace {

Desktop* D() { return Desktop::Current(); }

// Null without a desktop as well as for an unknown handle, so callers need a single test. The
// pointer is good only while the window lives; look it up again after a call that may destroy the
// window.
ui::Window* Rec(HWND h) { return D() ? D()->Tree().Find(h) : nullptr; }

// The window menu of a top-level window with WS_SYSMENU; its choice arrives as WM_SYSCOMMAND.
void ShowSystemMenu(Desktop* d, HWND top, std::optional<CPoint> at = std::nullopt) {
  ui::Window* w = d->Tree().Find(top);
  if (!w || !(w->style & WS_SYSMENU) || !w->object) return;
  CMenu* menu = w->object->GetSystemMenu(FALSE);
  if (!menu) return;
  // Opened from the keyboard there is no pointer position, so the menu appears at the corner of
  // the client area, just under the caption.
  CPoint where = at ? *at : d->Tree().ClientRectOnScreen(top).TopLeft();
  // TPM_RETURNCMD makes the choice the return value instead of a WM_COMMAND; 0 means the menu was
  // closed without a choice.
  UINT id = ui::TrackMenu(*d, menu->m_hMenu, TPM_RETURNCMD, where, top);
  if (id) (void)d->Post(top, WM_SYSCOMMAND, id, 0);  // a window gone meanwhile takes no command
}

// The common default of every window, after its class behaviour.
LRESULT CommonDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Desktop* d = D();
  ui::Window* w = d ? d->Tree().Find(hwnd) : nullptr;
  if (!w) return 0;
  switch (msg) {
    // In the Win32 convention a zero answer here would refuse the window.
    case WM_NCCREATE: return TRUE;
    // The comparison is by handle, so the main window's object must still hold its handle when
    // this message arrives; otherwise the message loop would not be told to quit.
    case WM_NCDESTROY:
      // The program ends with its main window.
      if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd == hwnd) PostQuitMessage(0);
      return 0;
    // The tests go from the inside out, and each relies on the ones before it. With the window's
    // top at 100 and the client area's at 124, a point at y = 110 is on the caption, while y = 100
    // fails p.y > win.top and counts as border.
    case WM_NCHITTEST: {
      CPoint p = PointFromLParam(lParam);
      CRect client = d->Tree().ClientRectOnScreen(hwnd);
      if (client.PtInRect(p)) return HTCLIENT;
      CRect win = d->Tree().WindowRectOnScreen(hwnd);
      if (!win.PtInRect(p)) return HTNOWHERE;
      // WS_CAPTION is a combination of bits, so the whole mask is compared; a window with just a
      // border has part of it and no caption.
      if ((w->style & WS_CAPTION) == WS_CAPTION && p.y < client.top && p.y > win.top) return HTCAPTION;
      return HTBORDER;
    }
    case WM_NCLBUTTONDOWN:
      // A caption on a child window does not start a drag.
      if (wParam == HTCAPTION && !w->IsChild()) d->BeginDrag(hwnd, PointFromLParam(lParam));
      return 0;
    case WM_PAINT: {
      // Nothing is drawn, but constructing and destroying the context runs BeginPaint and
      // EndPaint, so a window without painting code of its own still completes its paint cycle.
      CPaintDC dc(w->object);
      return 0;
    }
    case WM_NCPAINT: {
      CRect in = w->FrameInsets();
      if (in.IsRectNull()) return 0;
      CWindowDC dc(w->object);
      CRect r(0, 0, w->rect.Width(), w->rect.Height());
      dc.Draw3dRect(&r, RGB(100, 100, 100), RGB(100, 100, 100));
      if ((w->style & WS_CAPTION) == WS_CAPTION) {
        // The strip starts at row 1 to leave the frame's top line visible. With insets of 3 left,
        // 22 top and 3 right in a window 200 wide it is (3, 1, 197, 22).
        CRect cap(in.left, 1, r.right - in.right, in.top);
        bool active = d->Input().Active() == hwnd;
        dc.FillSolidRect(&cap, active ? RGB(40, 90, 160) : RGB(120, 140, 170));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 255));
        CRect text = cap;
        text.left += 6;
        dc.DrawText(w->text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
      }
      return 0;
    }
    case WM_ERASEBKGND: return 0;  // no class brush: nothing is erased
    case WM_CLOSE: d->DestroyWindow(hwnd); return 0;
    case WM_SETTEXT: d->SetWindowText(hwnd, lParam ? reinterpret_cast<const char*>(lParam) : ""); return TRUE;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SETFONT:
      // Just the pointer is stored, so the font object must outlive its use by the window.
      w->font = reinterpret_cast<CFont*>(wParam);
      if (lParam) d->Painter().Invalidate(hwnd, nullptr, true);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved in Win32, so they are masked off:
      // 0xF063 still compares as SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0) == SC_CLOSE) d->Send(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      // The key goes to the window with the focus, often a control, so the command is sent to the
      // top-level window around it.
      if (wParam == VK_F1 + 3) d->Send(d->Tree().TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);  // Alt+F4
      if (wParam == VK_SPACE) ShowSystemMenu(d, d->Tree().TopLevelOf(hwnd));
      return 0;
    case WM_NCRBUTTONUP:
      if (wParam == HTCAPTION) ShowSystemMenu(d, hwnd, PointFromLParam(lParam));
      return 0;
    case WM_ACTIVATE:
      // The focus moves only when it is nowhere or in another top-level window; a control of this
      // window that already has it keeps it.
      if (LOWORD(wParam) != WA_INACTIVE && !w->IsChild()) {
        // Keep the focus inside the window that has just become active.
        HWND f = d->Input().Focus();
        if (!f || d->Tree().TopLevelOf(f) != hwnd) d->Input().SetFocus(hwnd);
      }
      return 0;
    // 1 is MA_ACTIVATE in Win32: the window is activated and the click is still delivered.
    case WM_MOUSEACTIVATE: return 1;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    // OnCtlColor hands this zero on as a null brush.
    case WM_CTLCOLORDLG: return 0;
    // Runs a function passed from another thread on this window's thread. lParam points at the
    // caller's function object, which must stay alive until the message is answered, so this
    // message has to be sent and not posted. It arrives through the default processing; an
    // override that swallows unknown messages would keep the function from running.
    case ui::kMsgRunOnOwner: {
      auto* fn = reinterpret_cast<const std::function<LRESULT()>*>(lParam);
      return fn ? (*fn)() : 0;
    }
    default: return 0;
  }
}

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (m_hWnd && D() && D()->IsWindow(m_hWnd)) {
    ui::Window* w = Rec(m_hWnd);
    // An object that no longer stands behind the window must not take the window with it. When it
    // does, the derived part is already gone, so messages that reach this object during the
    // destruction run CWnd's own handlers and not the overrides.
    if (w && w->object == this) {
      // Give the window a plain object for its last messages rather than a dying one.
      D()->DestroyWindow(m_hWnd);
    }
  }
}

CWnd* CWnd::FromHandle(HWND hwnd) { return D() ? D()->Tree().ObjectOf(hwnd) : nullptr; }

Desktop* CWnd::Desktop() const { return D(); }

BOOL CWnd::Create(std::string_view className, std::string_view windowName, DWORD style, const CRect& rect, CWnd* parent,
                  UINT id) {
  return CreateEx(0, className, windowName, style, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, std::string_view className, std::string_view windowName, DWORD style,
                    const CRect& rect, CWnd* parent, UINT id) {
  // One object stands for at most one window; an object that is already bound is refused.
  if (!D() || m_hWnd) return FALSE;
  CREATESTRUCT cs;
  cs.hwndParent = parent ? parent->m_hWnd : nullptr;
  cs.style = style;
  cs.dwExStyle = exStyle;
  cs.rect = rect;
  cs.name = std::string(windowName);
  cs.className = std::string(className);
  cs.id = id;
  // The object answers from the first message on, so a subclass hook sees the window ready.
  return D()->CreateWindowFor(this, cs) != nullptr;
}

BOOL CWnd::DestroyWindow() { return m_hWnd && D() ? D()->DestroyWindow(m_hWnd) : FALSE; }

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!D() || m_hWnd || !D()->IsWindow(hwnd)) return FALSE;
  if (!D()->Rebind(hwnd, this)) return FALSE;
  // Called after the rebinding, so the hook can already work with the window; it is not called
  // when the rebinding fails.
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
  return item && item != this ? SubclassWindow(item->m_hWnd) : FALSE;
}

// Detaches the object and leaves the window alive. The window still needs an object to receive its
// messages, so a plain CWnd owned by the record takes over. Clearing the handle last keeps this
// object's destructor from destroying the window.
HWND CWnd::UnsubclassWindow() {
  HWND h = m_hWnd;
  ui::Window* w = Rec(h);
  if (!w) return nullptr;
  w->ownedObject = ui::Window::OwnedObject(new CWnd());
  D()->Rebind(h, w->ownedObject.get());
  m_hWnd = nullptr;
  return h;
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
  return D() ? D()->Send(m_hWnd, msg, wParam, lParam) : 0;
}

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
  return D() && D()->Post(m_hWnd, msg, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Handlers may send messages to their own window, which enters this function again. Without the
  // saved copy, Default called after such a nested message would pass on the inner message instead
  // of the outer one.
  MSG saved = current_;
  current_ = MSG{};
  current_.hwnd = m_hWnd;
  current_.message = msg;
  current_.wParam = wParam;
  current_.lParam = lParam;
  LRESULT result = 0;
  if (!OnWndMsg(msg, wParam, lParam, &result)) result = DefWindowProc(msg, wParam, lParam);
  current_ = saved;
  return result;
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  ui::Window* w = Rec(m_hWnd);
  if (!w) return 0;
  if (w->classProc) {
    // An empty answer lets the common default run; an answer of zero is still an answer and ends
    // the processing.
    if (auto r = w->classProc->Handle(*D(), m_hWnd, msg, wParam, lParam)) return *r;
  }
  return CommonDefault(m_hWnd, msg, wParam, lParam);
}

// Passes on the message as it arrived. A handler that has changed its parameters and wants the
// default to see the new values must call DefWindowProc with them.
LRESULT CWnd::Default() { return DefWindowProc(current_.message, current_.wParam, current_.lParam); }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) { return FALSE; }

// Returning TRUE stops WindowProc from running the default a second time, as the base handlers
// have already called it. Handlers without a return value leave *result at the zero WindowProc
// set, so whatever the default answered for those messages is dropped.
BOOL CWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto point = [&] { return PointFromLParam(lParam); };
  auto flags = static_cast<UINT>(wParam);
  switch (msg) {
    case WM_CREATE: *result = OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam)); return TRUE;
    case WM_DESTROY: OnDestroy(); return TRUE;
    case WM_NCDESTROY: OnNcDestroy(); return TRUE;
    case WM_PAINT: OnPaint(); return TRUE;
    case WM_NCPAINT: OnNcPaint(); return TRUE;
    case WM_ERASEBKGND: *result = OnEraseBkgnd(reinterpret_cast<CDC*>(wParam)); return TRUE;
    case WM_NCHITTEST: *result = OnNcHitTest(point()); return TRUE;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, point()); return TRUE;
    case WM_LBUTTONUP: OnLButtonUp(flags, point()); return TRUE;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, point()); return TRUE;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, point()); return TRUE;
    case WM_RBUTTONUP: OnRButtonUp(flags, point()); return TRUE;
    case WM_MOUSEMOVE: OnMouseMove(flags, point()); return TRUE;
    case WM_MOUSELEAVE: OnMouseLeave(); return TRUE;
    // The wheel distance is the signed high word: a notch towards the user arrives as 0xFF88,
    // which is 65416 unsigned and becomes -120 through the cast to short.
    case WM_MOUSEWHEEL:
      *result = OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), point());
      return TRUE;
    case WM_NCLBUTTONDOWN: OnNcLButtonDown(flags, point()); return TRUE;
    case WM_KEYDOWN: OnKeyDown(flags, LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_KEYUP: OnKeyUp(flags, LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_SYSKEYDOWN: OnSysKeyDown(flags, LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_SYSKEYUP: OnSysKeyUp(flags, LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_CHAR: OnChar(flags, LOWORD(lParam), HIWORD(lParam)); return TRUE;
    // FromHandle gives null when no object is known for the handle, so the focus, activation and
    // capture handlers must accept a null window.
    case WM_SETFOCUS: OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return TRUE;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam))); return TRUE;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
      return TRUE;
    case WM_CAPTURECHANGED: OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam))); return TRUE;
    case WM_TIMER: OnTimer(wParam); return TRUE;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); return TRUE;
    case WM_SIZE: OnSize(flags, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return TRUE;
    // Coordinates are read as signed 16-bit words: x = -8 travels as 0xFFF8 and comes out as -8
    // again, which windows left of or above the origin need.
    case WM_MOVE: OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return TRUE;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return TRUE;
    case WM_ENABLE: OnEnable(static_cast<BOOL>(wParam)); return TRUE;
    case WM_CLOSE: OnClose(); return TRUE;
    // Unlike the other cases, an unhandled command returns FALSE here, so DefWindowProc still
    // offers it to the built-in class behaviour.
    case WM_COMMAND:
      if (OnCommand(wParam, lParam)) {
        *result = 0;
        return TRUE;
      }
      return FALSE;
    case WM_DRAWITEM:
      OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      *result = TRUE;
      return TRUE;
    case WM_MEASUREITEM:
      OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      *result = TRUE;
      return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORDLG: {
      // The four messages share one handler and differ in this code. The brush it returns travels
      // as a pointer in the result, so it must stay valid after the handler has returned.
      UINT kind = msg == WM_CTLCOLOREDIT  ? CTLCOLOR_EDIT
                  : msg == WM_CTLCOLORBTN ? CTLCOLOR_BTN
                  : msg == WM_CTLCOLORDLG ? CTLCOLOR_DLG
                                          : CTLCOLOR_STATIC;
      *result = reinterpret_cast<LRESULT>(
          OnCtlColor(reinterpret_cast<CDC*>(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), kind));
      return TRUE;
    }
    case WM_SYSCOMMAND: OnSysCommand(flags, lParam); return TRUE;
    case WM_GETDLGCODE: *result = OnGetDlgCode(); return TRUE;
    case WM_DEVICECHANGE: *result = OnDeviceChange(flags, static_cast<ULONG_PTR>(lParam)); return TRUE;
    case WM_COPYDATA:
      *result = OnCopyData(FromHandle(reinterpret_cast<HWND>(wParam)), reinterpret_cast<COPYDATASTRUCT*>(lParam));
      return TRUE;
    default: return FALSE;
  }
}

// These handlers leave their parameters unnamed because Default takes the message from current_.
// Unless the built-in class answers otherwise, creation gets 0 here, which in Win32 means go on.
int CWnd::OnCreate(CREATESTRUCT*) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
// WM_MOVE and WM_SIZE are produced here, so an override that does not call this one also silences
// OnMove and OnSize. Both are sent for each change, even if only one of position and size is
// different. The position is taken from pos, while the size is that of the client area, without
// the frame.
void CWnd::OnWindowPosChanged(WINDOWPOS* pos) {
  Default();
  if (!pos) return;
  CRect client;
  GetClientRect(&client);
  SendMessage(WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
  SendMessage(WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
}
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
BOOL CWnd::OnDeviceChange(UINT, ULONG_PTR) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
CBrush* CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<CBrush*>(Default()); }

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis) {
  if (!dis) return;
  if (dis->CtlType == ODT_MENU) {
    // An owner-drawn menu item is drawn by its CMenu object; if no object is found for the menu
    // handle, nothing is drawn.
    if (CMenu* menu = CMenu::FindOwnerOfMenu(dis->hMenu)) menu->DrawItem(dis);
    return;
  }
  LRESULT r = 0;
  // A control draws itself: the parent receives the message and hands it back to the control's
  // object.
  if (CWnd* control = FromHandle(dis->hwndItem))
    control->OnChildNotify(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(dis), &r);
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
  if (!mis) return;
  if (mis->CtlType == ODT_MENU) {
    // The Win32 measuring structure carries neither a menu nor a window handle, so the menu is
    // found by the item's id and data, and a control below by its id.
    if (CMenu* menu = CMenu::FindOwnerOfItem(mis->itemID, mis->itemData)) menu->MeasureItem(mis);
    return;
  }
  LRESULT r = 0;
  if (CWnd* control = GetDlgItem(id)) control->OnChildNotify(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(mis), &r);
}

// --- Tree ---

CWnd* CWnd::GetParent() const {
  ui::Window* w = Rec(m_hWnd);
  if (!w) return nullptr;
  // The handle may belong to a window without an object, in which case the result is null just as
  // for a window with no parent or owner.
  return FromHandle(w->IsChild() ? w->parent : w->owner);
}

CWnd* CWnd::GetOwner() const {
  ui::Window* w = Rec(m_hWnd);
  return w ? FromHandle(w->IsChild() ? w->parent : w->owner) : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const { return D() ? FromHandle(D()->Tree().TopLevelOf(m_hWnd)) : nullptr; }

CWnd* CWnd::GetDlgItem(int id) const {
  ui::Window* w = Rec(m_hWnd);
  if (!w) return nullptr;
  for (HWND c : w->children) {
    ui::Window* cw = Rec(c);
    // Only direct children are searched, from the top of the z-order down, so the first of several
    // equal ids wins. Comparing as int lets an id of -1 match the stored 4294967295.
    if (cw && static_cast<int>(cw->id) == id) return cw->object;
  }
  return nullptr;
}

int CWnd::GetDlgCtrlID() const {
  ui::Window* w = Rec(m_hWnd);
  return w ? static_cast<int>(w->id) : 0;
}

int CWnd::SetDlgCtrlID(int id) {
  ui::Window* w = Rec(m_hWnd);
  if (!w) return 0;
  int old = static_cast<int>(w->id);
  w->id = static_cast<UINT>(id);
  return old;
}

CWnd* CWnd::GetWindow(UINT cmd) const {
  if (!Rec(m_hWnd)) return nullptr;
  // The :: selects the free function; without it the name would resolve to this member.
  HWND near = ::GetWindow(m_hWnd, cmd);
  return near ? FromHandle(near) : nullptr;
}

// Climbs from wnd towards the top and stops at the first window that is not a child. A window is
// thus not its own child, and a dialog merely owned by this window does not count.
BOOL CWnd::IsChild(const CWnd* wnd) const {
  if (!wnd) return FALSE;
  for (ui::Window* w = Rec(wnd->m_hWnd); w && w->IsChild(); w = Rec(w->parent)) {
    if (w->parent == m_hWnd) return TRUE;
  }
  return FALSE;
}

std::string CWnd::GetClassName() const {
  ui::Window* w = Rec(m_hWnd);
  return w ? w->className : std::string();
}

// --- State and geometry ---

void CWnd::GetWindowRect(LPRECT rect) const { *rect = D() ? D()->Tree().WindowRectOnScreen(m_hWnd) : CRect(); }

void CWnd::GetClientRect(LPRECT rect) const {
  ui::Window* w = Rec(m_hWnd);
  *rect = w ? w->ClientRect() : CRect();
}

// The client area's screen position is the offset: with it at (300, 200), the client point (5, 7)
// becomes (305, 207). The ScreenToClient pair subtracts the same offset.
void CWnd::ClientToScreen(CPoint* point) const {
  CRect c = D()->Tree().ClientRectOnScreen(m_hWnd);
  point->Offset(c.left, c.top);
}

void CWnd::ClientToScreen(LPRECT rect) const {
  CRect c = D()->Tree().ClientRectOnScreen(m_hWnd);
  rect->OffsetRect(c.left, c.top);
}

void CWnd::ScreenToClient(CPoint* point) const {
  CRect c = D()->Tree().ClientRectOnScreen(m_hWnd);
  point->Offset(-c.left, -c.top);
}

void CWnd::ScreenToClient(LPRECT rect) const {
  CRect c = D()->Tree().ClientRectOnScreen(m_hWnd);
  rect->OffsetRect(-c.left, -c.top);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  // The null handle has no effect on the stacking, since SWP_NOZORDER leaves the order alone.
  if (D())
    D()->SetWindowPos(m_hWnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT(SWP_NOREDRAW)));
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  MoveWindow(rect->left, rect->top, rect->Width(), rect->Height(), repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
  HWND after = insertAfter ? insertAfter->m_hWnd : HWND_TOP;
  if (insertAfter == reinterpret_cast<const CWnd*>(HWND_BOTTOM)) after = HWND_BOTTOM;
  if (insertAfter == reinterpret_cast<const CWnd*>(HWND_TOPMOST)) after = HWND_TOPMOST;
  return D() && D()->SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
  ui::Window* w = Rec(m_hWnd);
  if (!w) return;
  CRect area(CPoint(0, 0), D()->ScreenSize());
  CWnd* owner = alternateOwner ? alternateOwner : GetOwner();
  // The owner's rectangle replaces the screen as the area to centre in.
  if (owner && owner->m_hWnd) area = D()->Tree().WindowRectOnScreen(owner->m_hWnd);
  // A child's position is relative to its parent's client area, so that area overrides the choice
  // above, even an owner passed by the caller.
  if (w->IsChild()) {
    CRect parent = Rec(w->parent)->ClientRect();
    area = parent;
  }
  // With an area from (100, 50) to (500, 350) and a window of 200 by 100, x = 100 + (400 - 200) /
  // 2 = 200 and y = 50 + (300 - 100) / 2 = 150. A window larger than the area starts to the left
  // of it or above it.
  int x = area.left + (area.Width() - w->rect.Width()) / 2;
  int y = area.top + (area.Height() - w->rect.Height()) / 2;
  D()->SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ShowWindow(int cmd) { return D() && D()->ShowWindow(m_hWnd, cmd); }
BOOL CWnd::IsWindowVisible() const {
  // Visibility depends on the records of the window and its parents, which belong to the owner's
  // thread, so the test runs there.
  return D() && D()->RunOnOwner(m_hWnd, [this] { return LRESULT(D()->Tree().IsVisible(m_hWnd)); });
}
BOOL CWnd::EnableWindow(BOOL enable) { return D() && D()->EnableWindow(m_hWnd, enable != FALSE); }

// A window that is gone reports style 0, which would look enabled; the IsWindow test rules that
// out. The window's own bit decides, whatever the state of its parent.
BOOL CWnd::IsWindowEnabled() const { return !(GetStyle() & WS_DISABLED) && D() && D()->IsWindow(m_hWnd); }

DWORD CWnd::GetStyle() const {
  if (!D() || !D()->IsWindow(m_hWnd)) return 0;
  return ::GetWindowStyle(m_hWnd);
}

DWORD CWnd::GetExStyle() const {
  ui::Window* w = Rec(m_hWnd);
  return w ? w->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  ui::Window* w = Rec(m_hWnd);
  if (!w) return FALSE;
  return static_cast<BOOL>(D()->RunOnOwner(m_hWnd, [=] {
    DWORD old = w->style;
    w->style = (old & ~remove) | add;
    // Visibility has to change through ShowWindow and not by flipping the bit. The old style is
    // put back first so that ShowWindow finds a real change to make, and the remaining bits are
    // applied afterwards. Removing WS_VISIBLE while adding WS_BORDER thus hides the window first
    // and then adds the border.
    if ((old & WS_VISIBLE) != (w->style & WS_VISIBLE)) {
      w->style = old;
      D()->ShowWindow(w->hwnd, (add & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
      w->style = (w->style & ~remove) | add;
    }
    // TRUE means the style is now different; a call that changes nothing gives FALSE although it
    // did not fail.
    return LRESULT(old != w->style);
  }));
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  ui::Window* w = Rec(m_hWnd);
  if (!w) return FALSE;
  return static_cast<BOOL>(D()->RunOnOwner(m_hWnd, [=] {
    DWORD old = w->exStyle;
    w->exStyle = (old & ~remove) | add;
    return LRESULT(old != w->exStyle);
  }));
}

void CWnd::SetWindowText(std::string_view text) {
  // The message carries a plain C string, and a string_view need not end in NUL. The copy supplies
  // the terminator and lives until SendMessage returns; a NUL inside the text would cut it short
  // in the default handling.
  std::string copy(text);
  SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

void CWnd::GetWindowText(std::string& text) const { text = GetWindowText(); }

std::string CWnd::GetWindowText() const {
  if (!D() || !D()->IsWindow(m_hWnd)) return {};
  return ::GetWindowText(m_hWnd);
}

// Counts bytes, not characters: a caption of two Chinese characters in UTF-8 gives 6.
int CWnd::GetWindowTextLength() const { return static_cast<int>(GetWindowText().size()); }

int CWnd::SetWindowRgn(const CRgn* region, BOOL redraw) {
  if (!D() || !D()->IsWindow(m_hWnd)) return 0;
  std::optional<gdi::Region> shape;
  // A null or uncreated region leaves the shape empty, which gives the window back its full
  // rectangle. The caller keeps its CRgn.
  if (region && region->IsCreated()) shape = region->Region();
  return D()->SetWindowShape(m_hWnd, std::move(shape), redraw != FALSE) ? 1 : 0;
}

int CWnd::GetWindowRgn(CRgn* region) const {
  ui::Window* w = Rec(m_hWnd);
  // A window without a shape also answers RGN_ERROR, so that value does not by itself mean a
  // failure.
  if (!w || !w->shape || !region) return RGN_ERROR;
  region->CreateFromRegion(*w->shape);
  return w->shape->Empty() ? NULLREGION : w->shape->IsRectangle() ? SIMPLEREGION : COMPLEXREGION;
}

void CWnd::SetFont(CFont* font, BOOL redraw) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }

CFont* CWnd::GetFont() const { return reinterpret_cast<CFont*>(SendMessage(WM_GETFONT)); }

// Keeps only the pointer, in one slot for the big icon and one for the small; the caller remains
// the owner of the icon.
void CWnd::SetIcon(const void* icon, BOOL big) { icons_[big ? 1 : 0] = icon; }
const void* CWnd::GetIcon(BOOL big) const { return icons_[big ? 1 : 0]; }

// --- Painting ---

void CWnd::Invalidate(BOOL erase) {
  if (D()) D()->Painter().Invalidate(m_hWnd, nullptr, erase != FALSE);
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) {
  if (D()) D()->Painter().Invalidate(m_hWnd, rect, erase != FALSE);
}

void CWnd::ValidateRect(LPCRECT rect) {
  if (D()) D()->Painter().Validate(m_hWnd, rect);
}

void CWnd::UpdateWindow() {
  if (D()) D()->Painter().UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* region, UINT flags) {
  if (!D() || !D()->IsWindow(m_hWnd)) return FALSE;
  std::optional<CRect> r;
  // The rectangle is copied for use on the owner's thread, and it takes precedence over the
  // region.
  if (rect) r = *rect;
  // A region is reduced to its bounding box: squares at (0, 0, 10, 10) and (90, 90, 100, 100) make
  // the area (0, 0, 100, 100).
  if (!r && region && region->IsCreated()) r = region->Region().Bounds();
  return static_cast<BOOL>(D()->RunOnOwner(
      m_hWnd, [=, this] { return LRESULT(D()->Painter().RedrawWindow(m_hWnd, r ? &*r : nullptr, flags)); }));
}

// The context is allocated for the caller, who must pass it to ReleaseDC; deleting it there is
// also what brings the drawing to the screen.
CDC* CWnd::GetDC() { return m_hWnd ? new CClientDC(this) : nullptr; }
CDC* CWnd::GetWindowDC() { return m_hWnd ? new CWindowDC(this) : nullptr; }

int CWnd::ReleaseDC(CDC* dc) {
  delete dc;
  return 1;
}

// --- Input ---

CWnd* CWnd::SetCapture() { return D() ? FromHandle(D()->Input().SetCapture(m_hWnd)) : nullptr; }
CWnd* CWnd::GetCapture() { return D() ? FromHandle(D()->Input().Capture()) : nullptr; }
CWnd* CWnd::SetFocus() { return D() ? FromHandle(D()->Input().SetFocus(m_hWnd)) : nullptr; }
CWnd* CWnd::GetFocus() { return D() ? FromHandle(D()->Input().Focus()) : nullptr; }
CWnd* CWnd::SetActiveWindow() { return D() ? FromHandle(D()->SetActiveWindow(m_hWnd)) : nullptr; }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::GetActiveWindow() { return D() ? FromHandle(D()->Input().Active()) : nullptr; }

// No callback is taken from the third argument; the ticks arrive as WM_TIMER and reach OnTimer.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) { return D() ? D()->SetTimer(m_hWnd, id, elapseMs) : 0; }
BOOL CWnd::KillTimer(UINT_PTR id) { return D() && D()->KillTimer(m_hWnd, id); }

// The menu belongs to this object and is built on first use, so changes a program makes to it last
// until a revert. Reverting deletes it, which ends the life of pointers returned earlier, and
// returns null; the next call builds the standard menu anew.
CMenu* CWnd::GetSystemMenu(BOOL revert) {
  if (revert) {
    systemMenu_.reset();
    return nullptr;
  }
  if (!systemMenu_) {
    systemMenu_ = std::make_unique<CMenu>();
    systemMenu_->CreatePopupMenu();
    systemMenu_->AppendMenu(MF_STRING, SC_MOVE, sys::Translate("移动(&M)"));
    systemMenu_->AppendMenu(MF_STRING, SC_CLOSE, sys::Translate("关闭(&C)"));
  }
  return systemMenu_.get();
}

// --- Window contexts ---

CPaintDC::CPaintDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : nullptr) {
  if (!D() || !hwnd_) return;
  bool erased = false;
  m_ps.rcPaint = D()->Painter().BeginPaint(hwnd_, *this, &erased);
  // Tells the painting code that the background still has to be erased, because BeginPaint
  // reported that this was not done.
  m_ps.fErase = !erased;
}

CPaintDC::~CPaintDC() {
  if (D() && hwnd_) D()->Painter().EndPaint(hwnd_, m_ps.rcPaint);
}

CClientDC::CClientDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : nullptr) {
  // The last argument selects the drawing area: false for the client area, true in CWindowDC for
  // the whole window with its frame.
  if (D() && hwnd_) D()->Painter().BindDC(hwnd_, *this, false);
}

CClientDC::~CClientDC() {
  // The window may have been destroyed while the context was in use; there is nothing left to
  // present then.
  if (!D() || !D()->IsWindow(hwnd_)) return;
  if (ui::Window* w = D()->Tree().Find(hwnd_)) D()->Painter().Present(hwnd_, w->ClientRect());
}

CWindowDC::CWindowDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : nullptr) {
  if (D() && hwnd_) D()->Painter().BindDC(hwnd_, *this, true);
}

CWindowDC::~CWindowDC() {
  if (!D() || !D()->IsWindow(hwnd_)) return;
  if (ui::Window* w = D()->Tree().Find(hwnd_)) {
    CRect in = w->FrameInsets();
    // Present takes client coordinates, in which the frame lies at negative positions. A window of
    // 200 by 100 with insets of 3 left and 22 top gives (-3, -22, 197, 78), again 200 by 100.
    CRect all(-in.left, -in.top, w->rect.Width() - in.left, w->rect.Height() - in.top);
    D()->Painter().Present(hwnd_, all);
  }
}
