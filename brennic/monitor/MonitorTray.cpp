#include "brennic/monitor/MonitorTray.h"

#include <cstring>
#include <utility>

#include "brennic/common/MonitorMessages.h"
#include "brennic/common/MonitorTrace.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowQuery.h"

namespace brennic {

namespace {

// A tray takes a new icon within a fraction of a second; a session that is still starting its
// panel gets a few seconds more before the monitor says it has none.
constexpr UINT kTrayCheckDelayMs = 5000;
// The rule file the packages install, named in the tip when the user may not open the mouse.
constexpr const char* kUdevRuleFile = "70-brennic.rules";
// The tip's problem line when the language library has no text for it (an older one).
constexpr const char* kNoAccessFallback = "No permission to open the mouse %1: install %2";

}  // namespace

std::string Filled(std::string text, const std::string& first, const std::string& second) {
  for (auto [mark, value] : {std::pair{"%1", &first}, {"%2", &second}}) {
    if (auto at = text.find(mark); at != std::string::npos) text.replace(at, 2, *value);
  }
  return text;
}

void MonitorTray::Show(const std::string& deniedNode) {
  deniedNode_ = deniedNode;
  if (shown_) return;
  NOTIFYICONDATA nid;
  nid.hWnd = owner_.m_hWnd;
  nid.uID = kTrayIconId;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_MENU;
  nid.uCallbackMessage = UM_SYSTRAY_NOTIFY;
  nid.hIcon = icon_.icon;
  nid.hIconSizes = icon_.sizes;
  nid.iconName = icon_.themeName;
  nid.iconThemePath = icon_.themePath;
  std::strncpy(nid.szTip, Tip().c_str(), sizeof nid.szTip - 1);
  CMenu menu;
  if (BuildMenu(menu)) nid.hMenu = menu;  // without it, the right click's menu is all there is
  shown_ = Shell_NotifyIcon(NIM_ADD, &nid) != FALSE;
  if (shown_ && !missingSaid_) owner_.SetTimer(kTrayCheckTimer, kTrayCheckDelayMs);
}

std::string MonitorTray::Tip() const {
  std::string tip = Text(kTextTrayTip);
  if (!desktopNeed_.empty()) tip += (tip.empty() ? "" : "\n") + desktopNeed_;
  if (deniedNode_.empty()) return tip;
  std::string problem = Text(kTextNoAccess);
  if (problem.empty()) problem = kNoAccessFallback;
  return (tip.empty() ? std::string() : tip + "\n") + Filled(problem, deniedNode_, kUdevRuleFile);
}

void MonitorTray::SetDeniedNode(const std::string& deniedNode) {
  deniedNode_ = deniedNode;
  UpdateTip();
}

void MonitorTray::SetDesktopNeed(const std::string& need) {
  if (need == desktopNeed_) return;
  desktopNeed_ = need;
  UpdateTip();
}

void MonitorTray::UpdateTip() {
  if (!shown_) return;
  NOTIFYICONDATA nid;
  nid.hWnd = owner_.m_hWnd;
  nid.uID = kTrayIconId;
  nid.uFlags = NIF_TIP;
  std::strncpy(nid.szTip, Tip().c_str(), sizeof nid.szTip - 1);
  (void)Shell_NotifyIcon(NIM_MODIFY, &nid);  // the icon is there: only a tray host gone refuses it
}

void MonitorTray::OnCheckTimer() {
  owner_.KillTimer(kTrayCheckTimer);
  if (!shown_ || missingSaid_ || ui::TrayIconShown(owner_.m_hWnd, kTrayIconId)) return;
  missingSaid_ = true;
  trace.Diagnostic("no notification area has taken the tray icon; it shows when one starts");
}

void MonitorTray::Hide() {
  if (!shown_) return;
  NOTIFYICONDATA nid;
  nid.hWnd = owner_.m_hWnd;
  nid.uID = kTrayIconId;
  (void)Shell_NotifyIcon(NIM_DELETE, &nid);  // an icon never added has nothing to remove
  shown_ = false;
}

bool MonitorTray::BuildMenu(CMenu& menu) const {
  if (!menu.CreatePopupMenu()) return false;
  menu.AppendMenu(MF_STRING, ID_CUSTOMIZER, Text(kTextOpenTool));
  menu.SetDefaultItem(ID_CUSTOMIZER);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, ID_MONITOR_EXIT, Text(kTextExit));
  return true;
}

void MonitorTray::ShowMenu() {
  CMenu menu;
  if (!BuildMenu(menu)) return;
  CPoint at;
  ::GetCursorPos(&at);
  menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x, at.y, &owner_);
  owner_.PostMessage(WM_NULL);
  menu.DestroyMenu();
}

}  // namespace brennic
