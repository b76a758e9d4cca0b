#include "platform/ui/TrayIcon.h"

#include <cstring>

#include "platform/ui/Backend.h"
#include "platform/ui/Desktop.h"

BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data) {
  ui::Desktop* d = ui::Desktop::Current();
  if (!d || !data || !d->IsWindow(data->hWnd)) return FALSE;
  bool done = false;
  d->WithBackend([&](ui::Backend& b) {
    ui::TrayIconHost& host = b.Tray();
    if (message == NIM_DELETE) {
      done = host.Remove(data->hWnd, data->uID);
      return;
    }
    ui::TrayIconSpec spec;
    if (message == NIM_MODIFY) {
      auto current = host.Find(data->hWnd, data->uID);
      if (!current) return;
      spec = *current;
    } else if (message != NIM_ADD) {
      return;
    }
    spec.owner = data->hWnd;
    spec.id = data->uID;
    if (data->uFlags & NIF_MESSAGE) spec.callbackMessage = data->uCallbackMessage;
    if (data->uFlags & NIF_ICON) spec.icon = data->hIcon;
    if (data->uFlags & NIF_TIP) spec.tip.assign(data->szTip, strnlen(data->szTip, sizeof data->szTip));
    done = message == NIM_ADD ? host.Add(spec) : host.Modify(spec);
  });
  return done;
}
