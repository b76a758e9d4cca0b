#pragma once
// The vocabulary of the window layer: handle and parameter types, message numbers, styles,
// hit-test codes, key codes and the structures that travel with messages. The numbers are
// the ones the programs were written against, because they also travel between programs.

#include <cstdint>
#include <string>

#include "platform/gdi/Geometry.h"
#include "platform/input/VirtualKeys.h"

using UINT = unsigned int;
using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;

// Window and menu handles are opaque numbers handed out by the window layer. A handle that
// names no live window (a destroyed one included) is refused by every call that takes one.
struct HWND__;
using HWND = HWND__*;
struct HMENU__;
using HMENU = HMENU__*;

#ifndef TRUE
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
#endif

constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr WPARAM MAKEWPARAM(int lo, int hi) { return static_cast<WPARAM>(MAKELPARAM(lo, hi)) & 0xFFFFFFFFu; }
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<std::int16_t>(l & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }
inline CPoint PointFromLParam(LPARAM l) { return {GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }
inline LPARAM LParamFromPoint(CPoint p) { return MAKELPARAM(p.x, p.y); }

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  CPoint pt;
};

// --- Messages ---
enum : UINT {
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_ENABLE = 0x000A,
  WM_SETREDRAW = 0x000B,
  WM_SETTEXT = 0x000C,
  WM_GETTEXT = 0x000D,
  WM_GETTEXTLENGTH = 0x000E,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_ERASEBKGND = 0x0014,
  WM_SHOWWINDOW = 0x0018,
  WM_SETCURSOR = 0x0020,
  WM_MOUSEACTIVATE = 0x0021,
  WM_DRAWITEM = 0x002B,
  WM_MEASUREITEM = 0x002C,
  WM_SETFONT = 0x0030,
  WM_GETFONT = 0x0031,
  WM_QUERYDRAGICON = 0x0037,
  WM_WINDOWPOSCHANGING = 0x0046,
  WM_WINDOWPOSCHANGED = 0x0047,
  WM_COPYDATA = 0x004A,
  WM_NOTIFY = 0x004E,
  WM_SETICON = 0x0080,
  WM_NCCREATE = 0x0081,
  WM_NCDESTROY = 0x0082,
  WM_NCHITTEST = 0x0084,
  WM_NCPAINT = 0x0085,
  WM_GETDLGCODE = 0x0087,
  WM_NCMOUSEMOVE = 0x00A0,
  WM_NCLBUTTONDOWN = 0x00A1,
  WM_NCLBUTTONUP = 0x00A2,
  WM_NCRBUTTONDOWN = 0x00A4,
  WM_NCRBUTTONUP = 0x00A5,
  BM_GETCHECK = 0x00F0,
  BM_SETCHECK = 0x00F1,
  BM_GETSTATE = 0x00F2,
  BM_SETSTATE = 0x00F3,
  BM_SETSTYLE = 0x00F4,
  BM_CLICK = 0x00F5,
  EM_GETSEL = 0x00B0,
  EM_SETSEL = 0x00B1,
  EM_SETREADONLY = 0x00CF,
  EM_LIMITTEXT = 0x00C5,
  EM_GETLIMITTEXT = 0x00D5,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_SYSCHAR = 0x0106,
  WM_INITDIALOG = 0x0110,
  WM_COMMAND = 0x0111,
  WM_SYSCOMMAND = 0x0112,
  WM_TIMER = 0x0113,
  WM_HSCROLL = 0x0114,
  WM_VSCROLL = 0x0115,
  WM_INITMENUPOPUP = 0x0117,
  WM_MENUSELECT = 0x011F,
  WM_ENTERIDLE = 0x0121,
  WM_CTLCOLORMSGBOX = 0x0132,
  WM_CTLCOLOREDIT = 0x0133,
  WM_CTLCOLORBTN = 0x0135,
  WM_CTLCOLORDLG = 0x0136,
  WM_CTLCOLORSTATIC = 0x0138,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MOUSEWHEEL = 0x020A,
  WM_XBUTTONDOWN = 0x020B,
  WM_XBUTTONUP = 0x020C,
  WM_MOUSEHWHEEL = 0x020E,
  WM_ENTERMENULOOP = 0x0211,
  WM_EXITMENULOOP = 0x0212,
  WM_CAPTURECHANGED = 0x0215,
  WM_DEVICECHANGE = 0x0219,
  WM_MOUSELEAVE = 0x02A3,
  WM_APPCOMMAND = 0x0319,
  WM_USER = 0x0400,
  WM_APP = 0x8000,
};

// Control messages in the WM_USER range, per class.
enum : UINT {
  PBM_SETRANGE = WM_USER + 1,
  PBM_SETPOS = WM_USER + 2,
  PBM_DELTAPOS = WM_USER + 3,
  PBM_SETSTEP = WM_USER + 4,
  PBM_STEPIT = WM_USER + 5,
  PBM_GETPOS = WM_USER + 8,
  TBM_GETPOS = WM_USER,
  TBM_SETPOS = WM_USER + 5,
  TBM_SETRANGEMIN = WM_USER + 7,
  TBM_SETRANGEMAX = WM_USER + 8,
  TBM_GETRANGEMIN = WM_USER + 1,
  TBM_GETRANGEMAX = WM_USER + 2,
  TTM_ACTIVATE = WM_USER + 1,
  TTM_SETMAXTIPWIDTH = WM_USER + 24,
  TTM_ADDTOOL = WM_USER + 50,
  TTM_UPDATETIPTEXT = WM_USER + 57,
  TTM_RELAYEVENT = WM_USER + 7,
  TTM_GETTEXT = WM_USER + 56,
};

// --- Window styles ---
enum : DWORD {
  WS_OVERLAPPED = 0x00000000,
  WS_TABSTOP = 0x00010000,
  WS_GROUP = 0x00020000,
  WS_MAXIMIZEBOX = 0x00010000,
  WS_MINIMIZEBOX = 0x00020000,
  WS_THICKFRAME = 0x00040000,
  WS_SYSMENU = 0x00080000,
  WS_HSCROLL = 0x00100000,
  WS_VSCROLL = 0x00200000,
  WS_DLGFRAME = 0x00400000,
  WS_BORDER = 0x00800000,
  WS_CAPTION = 0x00C00000,
  WS_MAXIMIZE = 0x01000000,
  WS_CLIPCHILDREN = 0x02000000,
  WS_CLIPSIBLINGS = 0x04000000,
  WS_DISABLED = 0x08000000,
  WS_VISIBLE = 0x10000000,
  WS_MINIMIZE = 0x20000000,
  WS_CHILD = 0x40000000,
  WS_POPUP = 0x80000000,
};
enum : DWORD {
  WS_EX_TOPMOST = 0x00000008,
  // A child drawn over what lies under it (translucent pictures, captions without a
  // background): it repaints together with that, its parent first, so it never blends over
  // its own previous paint.
  WS_EX_TRANSPARENT = 0x00000020,
  WS_EX_TOOLWINDOW = 0x00000080,
  WS_EX_LAYERED = 0x00080000,
};

// Button styles and states.
enum : DWORD {
  BS_PUSHBUTTON = 0x0,
  BS_DEFPUSHBUTTON = 0x1,
  BS_CHECKBOX = 0x2,
  BS_AUTOCHECKBOX = 0x3,
  BS_RADIOBUTTON = 0x4,
  BS_AUTORADIOBUTTON = 0x9,
  BS_GROUPBOX = 0x7,
  BS_OWNERDRAW = 0xB,
  BS_TYPEMASK = 0xF,
};
enum : UINT { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_PUSHED = 4, BST_FOCUS = 8 };
// Edit and static styles.
enum : DWORD {
  ES_LEFT = 0,
  ES_CENTER = 1,
  ES_RIGHT = 2,
  ES_PASSWORD = 0x20,
  ES_AUTOHSCROLL = 0x80,
  ES_READONLY = 0x800
};
enum : DWORD { SS_LEFT = 0, SS_CENTER = 1, SS_RIGHT = 2, SS_BITMAP = 0xE, SS_OWNERDRAW = 0xD, SS_NOTIFY = 0x100 };
// Dialog styles.
enum : DWORD { DS_MODALFRAME = 0x80, DS_SETFONT = 0x40, DS_CENTER = 0x800 };

// Notification codes carried in the high word of WM_COMMAND's wParam.
enum : UINT { BN_CLICKED = 0, EN_SETFOCUS = 0x100, EN_KILLFOCUS = 0x200, EN_CHANGE = 0x300, EN_MAXTEXT = 0x501 };

// Dialog command ids and message box answers.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
enum : UINT {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_TYPEMASK = 0xF,
  MB_ICONMASK = 0xF0,
};

// Control kinds of OnCtlColor.
enum : UINT { CTLCOLOR_MSGBOX = 0, CTLCOLOR_EDIT = 1, CTLCOLOR_BTN = 3, CTLCOLOR_DLG = 4, CTLCOLOR_STATIC = 6 };

// WM_NCHITTEST answers.
enum : int {
  HTERROR = -2,
  HTTRANSPARENT = -1,
  HTNOWHERE = 0,
  HTCLIENT = 1,
  HTCAPTION = 2,
  HTSYSMENU = 3,
  HTBORDER = 18
};

// Mouse key flags of the mouse messages' wParam.
enum : UINT {
  MK_LBUTTON = 0x1,
  MK_RBUTTON = 0x2,
  MK_SHIFT = 0x4,
  MK_CONTROL = 0x8,
  MK_MBUTTON = 0x10,
  MK_XBUTTON1 = 0x20,
  MK_XBUTTON2 = 0x40,
};
// The extra button of WM_XBUTTONDOWN/UP, in the high word of wParam.
enum : UINT { XBUTTON1 = 0x1, XBUTTON2 = 0x2 };
// One notch of the wheel, in the delta of WM_MOUSEWHEEL and WM_MOUSEHWHEEL.
constexpr int WHEEL_DELTA = 120;

// Commands of GetWindow. GW_ENABLEDPOPUP: the topmost visible, enabled window the given one owns.
enum : UINT {
  GW_HWNDFIRST = 0,
  GW_HWNDLAST = 1,
  GW_HWNDNEXT = 2,
  GW_HWNDPREV = 3,
  GW_OWNER = 4,
  GW_CHILD = 5,
  GW_ENABLEDPOPUP = 6,
};

// WM_GETDLGCODE answers.
enum : UINT {
  DLGC_WANTARROWS = 0x1,
  DLGC_WANTTAB = 0x2,
  DLGC_WANTALLKEYS = 0x4,
  DLGC_WANTMESSAGE = 0x4,
  DLGC_HASSETSEL = 0x8,
  DLGC_DEFPUSHBUTTON = 0x10,
  DLGC_UNDEFPUSHBUTTON = 0x20,
  DLGC_RADIOBUTTON = 0x40,
  DLGC_WANTCHARS = 0x80,
  DLGC_STATIC = 0x100,
  DLGC_BUTTON = 0x2000,
};

// Virtual keys: platform/input/VirtualKeys.h, which tools without windows use too.

// WM_HSCROLL requests, and the style bits of a scroll bar control.
enum : UINT { SB_LINELEFT = 0, SB_LINERIGHT = 1 };
enum : DWORD { SBS_VERT = 0x1, SBS_SIZEBOX = 0x8 };

// ShowWindow commands.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWNA = 8, SW_RESTORE = 9 };

// SetWindowPos flags and z-order places.
enum : UINT {
  SWP_NOSIZE = 0x1,
  SWP_NOMOVE = 0x2,
  SWP_NOZORDER = 0x4,
  SWP_NOREDRAW = 0x8,
  SWP_NOACTIVATE = 0x10,
  SWP_SHOWWINDOW = 0x40,
  SWP_HIDEWINDOW = 0x80,
};
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);

// RedrawWindow flags.
enum : UINT {
  RDW_INVALIDATE = 0x1,
  RDW_ERASE = 0x4,
  RDW_VALIDATE = 0x8,
  RDW_NOERASE = 0x20,
  RDW_ALLCHILDREN = 0x80,
  RDW_UPDATENOW = 0x100,
  RDW_ERASENOW = 0x200,
  RDW_FRAME = 0x400,
};

// TrackMouseEvent.
enum : DWORD { TME_LEAVE = 0x2, TME_CANCEL = 0x80000000 };
struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = 0;
};

// WM_ACTIVATE states.
enum : int { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

// System commands.
enum : UINT { SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_CLOSE = 0xF060, SC_RESTORE = 0xF120 };

// Owner drawing.
enum : UINT { ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_STATIC = 5 };
enum : UINT { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
enum : UINT {
  ODS_SELECTED = 0x1,
  ODS_GRAYED = 0x2,
  ODS_DISABLED = 0x4,
  ODS_CHECKED = 0x8,
  ODS_FOCUS = 0x10,
  ODS_DEFAULT = 0x20,
  ODS_HOTLIGHT = 0x40,
  ODS_NOACCEL = 0x100,
};

class CDC;
struct DRAWITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemAction = ODA_DRAWENTIRE;
  UINT itemState = 0;
  HWND hwndItem = nullptr;  // the control, or the menu's popup window
  HMENU hMenu = nullptr;    // for menu items
  CDC* pDC = nullptr;       // the context to draw with, already clipped to the item
  CRect rcItem;
  ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MEASUREITEMSTRUCT {
  UINT CtlType = 0;
  UINT CtlID = 0;
  UINT itemID = 0;
  UINT itemWidth = 0;
  UINT itemHeight = 0;
  ULONG_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

struct CREATESTRUCT {
  HWND hwndParent = nullptr;
  DWORD style = 0;
  DWORD dwExStyle = 0;
  CRect rect;
  std::string name;
  std::string className;
  UINT id = 0;
};

struct WINDOWPOS {
  HWND hwnd = nullptr;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
};

// WM_COPYDATA payload.
struct COPYDATASTRUCT {
  ULONG_PTR dwData = 0;
  DWORD cbData = 0;
  const void* lpData = nullptr;
};
