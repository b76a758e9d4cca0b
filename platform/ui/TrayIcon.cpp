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
    ui::TrayIconSpec desc;
    if (message == NIM_MODIFY) {
      auto current = host.Find(data->hWnd, data->uID);
      if (!current) return;
      desc = *current;
    } else if (message != NIM_ADD) {
      return;
    }
    desc.owner = data->hWnd;
    desc.id = data->uID;
    if (data->uFlags & NIF_MESSAGE) desc.callbackMessage = data->uCallbackMessage;
    if (data->uFlags & NIF_ICON) desc.icon = data->hIcon;
    if (data->uFlags & NIF_TIP) desc.tip.assign(data->szTip, strnlen(data->szTip, sizeof data->szTip));
    done = message == NIM_ADD ? host.Add(desc) : host.Modify(desc);
  });
  return done;
}

namespace ui {

bool TrayIconShown(HWND owner, UINT id) {
  Desktop* d = Desktop::Current();
  if (!d) return false;
  bool shown = false;
  d->WithBackend([&](Backend& b) { shown = b.Tray().Shown(owner, id); });
  return shown;
}

}  // namespace ui
