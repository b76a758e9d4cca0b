#pragma once
// The atoms the backend speaks, interned once per connection.

#include <X11/Xlib.h>

namespace x11 {

struct Atoms {
  // Messages between programs (README.md).
  Atom platformMessage;
  Atom platformCopyData;
  Atom platformCopyDataDone;
  Atom platformClass;  // the window class of our windows (WM_CLASS names the program)
  // ICCCM and EWMH.
  Atom wmProtocols;
  Atom wmDeleteWindow;
  Atom wmState;
  Atom wmClientLeader;
  Atom netWmPing;
  Atom netWmName;
  Atom utf8String;
  Atom netWmPid;
  Atom netActiveWindow;
  Atom netWmMoveResize;
  Atom netSupported;
  Atom netSupportingWmCheck;
  Atom netWmWindowType;
  Atom netWmWindowTypeNormal;
  Atom netWmWindowTypeDialog;
  Atom netWmWindowTypePopupMenu;
  Atom netWmWindowTypeTooltip;
  Atom netWmState;
  Atom netWmStateSkipTaskbar;
  Atom netWmStateSkipPager;
  Atom motifWmHints;
  // System tray and XEmbed.
  Atom systemTray;  // _NET_SYSTEM_TRAY_S<screen>
  Atom systemTrayOpcode;
  Atom xembed;
  Atom xembedInfo;
  Atom manager;

  static Atoms Intern(Display* dpy, int screen);
};

}  // namespace x11
