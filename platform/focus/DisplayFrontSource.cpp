/*
 * Answers from the foreground window as it stands at the call, and looks up an X window's process
 * for sources that were told none.
 */
#include "platform/focus/DisplayFrontSource.h"

#include "platform/ui/ForeignWindow.h"
#include "platform/ui/WindowQuery.h"

namespace focus {

FrontAnswer DisplayFrontSource::Front() {
  const HWND foreground = ::GetForegroundWindow();
  // An empty answer without a reason means that no window is in front, not that it cannot be told.
  if (!foreground) return {};
  FrontWindow window;
  DWORD processId = 0;
  ::GetWindowThreadProcessId(foreground, &processId);
  window.pid = static_cast<int>(processId);
  window.appId = ::GetClassName(foreground);
  window.title = ::GetWindowText(foreground);
  window.xWindow = ui::ForeignId(foreground);
  return {window, ""};
}

void ResolveXClient(FrontWindow& window) {
  if (window.pid != 0 || window.xWindow == 0) return;
  DWORD processId = 0;
  ::GetWindowThreadProcessId(ui::ForeignHandle(window.xWindow), &processId);
  window.pid = static_cast<int>(processId);
}

}  // namespace focus
