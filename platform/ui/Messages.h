#pragma once
// The message functions that programs call by handle or for their thread: sending and posting,
// the message loop's steps, and the state of keys and the pointer's tracking. They sit below
// CWnd (Wnd.h includes this), so the thread and application classes run their loops without
// knowing windows.

#include "platform/ui/Defs.h"

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL IsWindow(HWND hwnd);
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);
short GetKeyState(int vk);
BOOL GetMessage(MSG* msg, HWND hwnd, UINT, UINT);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT, UINT, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };
