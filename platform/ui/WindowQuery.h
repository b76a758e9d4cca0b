#pragma once
// Functions by handle that reach every window of the session, ours and other programs' alike:
// finding a window by class and title, the window under a point, the foreground window and
// its process, children, class names, texts and rectangles, and the cursor. Handles of other
// programs' windows are foreign handles (ForeignWindow.h); PostMessage and
// SendMessage(WM_COPYDATA) accept them too (Wnd.h).
//
// Any thread may call these; what needs the display runs on the desktop's event thread.

#include <functional>
#include <string>

#include "platform/ui/Defs.h"

// The first top-level window, ours before other programs', whose window class and title match
// (null: any); hidden windows count.
HWND FindWindow(const char* className, const char* windowName);
// The window that has the session's keyboard focus, ours or another program's; null if none.
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
// The thread (ours: our thread id; another program's: 0) and process of a window.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
// The deepest visible window at a screen point; the desktop window where there is none.
HWND WindowFromPoint(CPoint screen);
HWND GetDesktopWindow();
// Calls fn for every descendant of parent, parents before their children, until it returns
// FALSE. FALSE when parent is not a window.
BOOL EnumChildWindows(HWND parent, const std::function<BOOL(HWND)>& fn);
std::string GetClassName(HWND hwnd);
std::string GetWindowText(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, CRect* rect);
// GW_* of Defs.h.
HWND GetWindow(HWND hwnd, UINT cmd);
// A child's parent, or a top-level window's owner.
HWND GetParent(HWND hwnd);
// The style bits known of a window (another program's: what its backend can tell).
DWORD GetWindowStyle(HWND hwnd);
BOOL GetCursorPos(CPoint* point);
BOOL SetCursorPos(int x, int y);
