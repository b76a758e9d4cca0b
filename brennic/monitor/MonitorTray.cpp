// The tray icon and its menu, and the exchange with the configuration tool.

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>

#include "brennic/common/MonitorMessages.h"
#include "brennic/common/MonitorTrace.h"
#include "brennic/monitor/MonitorWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowQuery.h"

namespace brennic {

namespace {

constexpr const char* kToolProgram = "Option";
// A tray takes a new icon within a fraction of a second; a session that is still starting its
// panel gets a few seconds more before the monitor says it has none.
constexpr UINT kTrayCheckDelayMs = 5000;
// The rule file the packages install, named in the tip when the user may not open the mouse.
constexpr const char* kUdevRuleFile = "70-brennic.rules";
// The tip's problem line when the language library has no text for it (an older one).
constexpr const char* kNoAccessFallback = "No permission to open the mouse %1: install %2";

// `text` with %1 and %2 replaced by `first` and `second`.
std::string Filled(std::string text, const std::string& first, const std::string& second) {
  for (auto [mark, value] : {std::pair{"%1", &first}, {"%2", &second}}) {
    if (auto at = text.find(mark); at != std::string::npos) text.replace(at, 2, *value);
  }
  return text;
}

}  // namespace

void CMonitorWnd::AddTrayIcon() {
  if (trayShown_) return;
  NOTIFYICONDATA nid;
  nid.hWnd = m_hWnd;
  nid.uID = kTrayIconId;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_MENU;
  nid.uCallbackMessage = UM_SYSTRAY_NOTIFY;
  nid.hIcon = setup_.trayIcon;
  std::strncpy(nid.szTip, TrayTip().c_str(), sizeof nid.szTip - 1);
  CMenu menu;
  if (BuildTrayMenu(menu)) nid.hMenu = menu;  // without it, the right click's menu is all there is
  trayShown_ = Shell_NotifyIcon(NIM_ADD, &nid) != FALSE;
  if (trayShown_ && !trayMissingSaid_) SetTimer(kTrayCheckTimer, kTrayCheckDelayMs);
}

std::string CMonitorWnd::TrayTip() const {
  auto text = [&](unsigned id) { return setup_.text ? setup_.text(id) : std::string(); };
  std::string tip = text(kTextTrayTip);
  if (deniedNode_.empty()) return tip;
  std::string problem = text(kTextNoAccess);
  if (problem.empty()) problem = kNoAccessFallback;
  return (tip.empty() ? std::string() : tip + "\n") + Filled(problem, deniedNode_, kUdevRuleFile);
}

void CMonitorWnd::FollowAccess() {
  std::string node = setup_.bridge.DeniedNode();
  if (node == deniedNode_) return;
  deniedNode_ = std::move(node);
  if (!trayShown_) return;
  NOTIFYICONDATA nid;
  nid.hWnd = m_hWnd;
  nid.uID = kTrayIconId;
  nid.uFlags = NIF_TIP;
  std::strncpy(nid.szTip, TrayTip().c_str(), sizeof nid.szTip - 1);
  (void)Shell_NotifyIcon(NIM_MODIFY, &nid);  // the icon is there: only a tray host gone refuses it
}

void CMonitorWnd::CheckTrayIconShown() {
  if (!trayShown_ || trayMissingSaid_ || ui::TrayIconShown(m_hWnd, kTrayIconId)) return;
  trayMissingSaid_ = true;
  trace.Diagnostic("no notification area has taken the tray icon; it shows when one starts");
}

void CMonitorWnd::RemoveTrayIcon() {
  if (!trayShown_) return;
  NOTIFYICONDATA nid;
  nid.hWnd = m_hWnd;
  nid.uID = kTrayIconId;
  (void)Shell_NotifyIcon(NIM_DELETE, &nid);  // an icon never added has nothing to remove
  trayShown_ = false;
}

void CMonitorWnd::OnSystrayNotify(WPARAM id, LPARAM mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONDOWN: RaiseTrayPopup(); break;
    case WM_LBUTTONDBLCLK:
      trace.Printf("OnSystrayNotify WM_LBUTTONDBLCLK\n");
      OnCustomizer();
      break;
    case NIN_SELECT:
      // A notification area that activates the icon itself (one click in most hosts on the
      // session bus): its default action, as the double click is in the X tray.
      trace.Printf("OnSystrayNotify NIN_SELECT\n");
      OnCustomizer();
      break;
    case WM_RBUTTONDOWN: ShowTrayMenu(); break;
    default: break;
  }
}

bool CMonitorWnd::RaiseTrayPopup() {
  if (!popupOpen_) return false;
  // The box (or menu) the monitor shows, owned by its window, comes to the front again.
  if (HWND popup = ::GetWindow(m_hWnd, GW_ENABLEDPOPUP)) ::SetForegroundWindow(popup);
  return true;
}

bool CMonitorWnd::BuildTrayMenu(CMenu& menu) const {
  if (!menu.CreatePopupMenu()) return false;
  auto text = [&](unsigned id) { return setup_.text ? setup_.text(id) : std::string(); };
  menu.AppendMenu(MF_STRING, ID_CUSTOMIZER, text(kTextOpenTool));
  menu.SetDefaultItem(ID_CUSTOMIZER);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, ID_MONITOR_EXIT, text(kTextExit));
  return true;
}

void CMonitorWnd::ShowTrayMenu() {
  // One menu at a time: a notification area may ask for the menu again and again while it is
  // open (its loop runs the bus), and each would open over the last.
  if (RaiseTrayPopup()) return;
  CMenu menu;
  if (!BuildTrayMenu(menu)) return;
  CPoint at;
  ::GetCursorPos(&at);
  {
    PopupOpen open(popupOpen_);
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x, at.y, this);
  }
  PostMessage(WM_NULL);
  menu.DestroyMenu();
}

bool CMonitorWnd::TellTool(UINT message) {
  HWND tool = ::FindWindow(nullptr, kToolWindowTitle);
  return tool && ::PostMessage(tool, message, 0, 0);
}

void CMonitorWnd::OnCustomizer() {
  // The box below runs the message loop while it is open, and the icon's clicks with it: one
  // box, brought to the front again, rather than a pile of them.
  if (RaiseTrayPopup()) return;
  trace.Printf("CMonitorWnd OnCustomizer\n");
  if (HWND tool = ::FindWindow(nullptr, kToolWindowTitle)) {
    trace.Printf("CMonitorWnd OnCustomizer hWnd!=NULL\n");
    ::SetForegroundWindow(tool);  // the window manager restores a minimised window it activates
    return;
  }
  trace.Printf("CMonitorWnd OnCustomizer hWnd==NULL\n");
  const std::filesystem::path tool = setup_.paths.programDir / kToolProgram;
  if (std::error_code ec; !std::filesystem::exists(tool, ec)) {
    // Asked for by the user: silence would look like a menu item that does nothing.
    const std::string text = setup_.text ? setup_.text(kTextToolMissing) : std::string();
    const std::string folder = setup_.paths.programDir.string();
    // Owned by nobody: the monitor's window is never shown, a box placed by it would sit in
    // a corner. Its one button: the answer says nothing.
    PopupOpen open(popupOpen_);
    (void)::MessageBox(nullptr, text.empty() ? tool.string() : Filled(text, kToolProgram, folder), "",
                       MB_OK | MB_ICONWARNING);
    return;
  }
  (void)setup_.programs.Open(tool);  // a tool that does not start is not reported
}

void CMonitorWnd::OnApplyAllSetting(WPARAM firmwareRequest) {
  (void)CopyIn();  // an unreadable block keeps the settings held
  ApplyCurrentMouseSettings();
  (void)ReadOsdSetting(configPath_, osd_);  // a missing record leaves the display flags off
  if (HWND display = DisplayWindow()) ::PostMessage(display, UM_OSD_CONFIG, 0, OsdConfigParam(osd_));
  if (state_.deviceState.load() == kDeviceConnected &&
      jobThread_.PostJob(JOB_WRITE_CHANGED, static_cast<std::intptr_t>(firmwareRequest))) {
    return;  // the job tells the tool when it is done
  }
  if (!TellTool(UM_CFG_APPLY_DONE)) trace.Printf("OnApplyAllSetting Don't find Tessel Option Dialog\n");
  trace.Printf("OnApplyAllSetting  Send Enable OK/Apply Button\n");
}

void CMonitorWnd::ApplyCurrentMouseSettings() {
  std::lock_guard lock(state_.settingsLock);
  if (ProfileRecord* profile = CurrentProfile(settings_)) mouse_.ApplyMouseSettings(*profile);
}

}  // namespace brennic
