/*
 * Turns a fixed list of atom names into a filled Atoms struct with one batched request to the X
 * server, pairing names and struct fields purely by their position in two parallel arrays.
 */
#include "platform/x11/Atoms.h"

#include <string>

namespace x11 {

Atoms Atoms::Intern(Display* dpy, int screen) {
  // The tray selection has one name per screen, so screen 0 gives _NET_SYSTEM_TRAY_S0. The string
  // must stay a named local, because the array below keeps only its c_str() pointer until the
  // names are interned.
  std::string tray = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  const char* names[] = {
      "_PLATFORM_MESSAGE",
      "_PLATFORM_COPYDATA",
      "_PLATFORM_COPYDATA_DONE",
      "_PLATFORM_CLASS",
      "WM_PROTOCOLS",
      "WM_DELETE_WINDOW",
      "WM_STATE",
      "WM_CLIENT_LEADER",
      "_NET_WM_PING",
      "_NET_WM_NAME",
      "UTF8_STRING",
      "_NET_WM_PID",
      "_NET_ACTIVE_WINDOW",
      "_NET_WM_MOVERESIZE",
      "_NET_SUPPORTED",
      "_NET_SUPPORTING_WM_CHECK",
      "_NET_WM_WINDOW_TYPE",
      "_NET_WM_WINDOW_TYPE_NORMAL",
      "_NET_WM_WINDOW_TYPE_DIALOG",
      "_NET_WM_WINDOW_TYPE_POPUP_MENU",
      "_NET_WM_WINDOW_TYPE_TOOLTIP",
      "_NET_WM_STATE",
      "_NET_WM_STATE_SKIP_TASKBAR",
      "_NET_WM_STATE_SKIP_PAGER",
      "_MOTIF_WM_HINTS",
      tray.c_str(),
      "_NET_SYSTEM_TRAY_OPCODE",
      "_XEMBED",
      "_XEMBED_INFO",
      "MANAGER",
  };
  constexpr int kCount = sizeof names / sizeof names[0];
  Atom atoms[kCount];
  // False for only_if_exists makes the server create names it does not know yet.
  XInternAtoms(dpy, const_cast<char**>(names), kCount, False, atoms);
  Atoms a;
  // Same order as names: entry 4 is WM_PROTOCOLS there and wmProtocols here. Add or move an entry
  // in both lists together.
  Atom* fields[] = {&a.platformMessage,
                    &a.platformCopyData,
                    &a.platformCopyDataDone,
                    &a.platformClass,
                    &a.wmProtocols,
                    &a.wmDeleteWindow,
                    &a.wmState,
                    &a.wmClientLeader,
                    &a.netWmPing,
                    &a.netWmName,
                    &a.utf8String,
                    &a.netWmPid,
                    &a.netActiveWindow,
                    &a.netWmMoveResize,
                    &a.netSupported,
                    &a.netSupportingWmCheck,
                    &a.netWmWindowType,
                    &a.netWmWindowTypeNormal,
                    &a.netWmWindowTypeDialog,
                    &a.netWmWindowTypePopupMenu,
                    &a.netWmWindowTypeTooltip,
                    &a.netWmState,
                    &a.netWmStateSkipTaskbar,
                    &a.netWmStateSkipPager,
                    &a.motifWmHints,
                    &a.systemTray,
                    &a.systemTrayOpcode,
                    &a.xembed,
                    &a.xembedInfo,
                    &a.manager};
  // Catches a missing or extra entry at compile time, but not two swapped ones, which would
  // silently exchange atoms.
  static_assert(sizeof fields / sizeof fields[0] == kCount);
  for (int i = 0; i < kCount; ++i) *fields[i] = atoms[i];
  return a;
}

}  // namespace x11
