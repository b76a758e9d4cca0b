// The tray icon and its menu, and the exchange with the configuration tool.

#include <cstring>
#include <mutex>

#include "brennic/DebugTrace.h"
#include "brennic/MonitorMessages.h"
#include "brennic/MonitorWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowQuery.h"

namespace brennic {

namespace {

constexpr const char* kToolProgram = "Option";

}  // namespace

// Does nothing while the icon is shown. trayShown_ takes the result of the add, so after a failure
// a later call tries again.
void CMonitorWnd::AddTrayIcon() {
  if (trayShown_) return;
  NOTIFYICONDATA nid;
  nid.hWnd = m_hWnd;
  nid.uID = kTrayIconId;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = UM_SYSTRAY_NOTIFY;
  nid.hIcon = setup_.trayIcon;
  const std::string tip = setup_.text ? setup_.text(kTextTrayTip) : std::string();
  std::strncpy(nid.szTip, tip.c_str(), sizeof nid.szTip - 1);
  trayShown_ = Shell_NotifyIcon(NIM_ADD, &nid) != FALSE;
}

void CMonitorWnd::RemoveTrayIcon() {
  if (!trayShown_) return;
  NOTIFYICONDATA nid;
  nid.hWnd = m_hWnd;
  // The window and this id together name the icon, so both must equal what AddTrayIcon used.
  nid.uID = kTrayIconId;
  (void)Shell_NotifyIcon(NIM_DELETE, &nid);
  // Cleared whatever the delete returned, so that AddTrayIcon can add the icon again.
  trayShown_ = false;
}

void CMonitorWnd::OnSystrayNotify(WPARAM id, LPARAM mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONDOWN:
      // The window has no popup of its own to bring forward: it is never shown.
      break;
    case WM_LBUTTONDBLCLK:
      Trace("OnSystrayNotify WM_LBUTTONDBLCLK\n");
      OnCustomizer();
      break;
    case WM_RBUTTONDOWN: ShowTrayMenu(); break;
    default: break;
  }
}

void CMonitorWnd::ShowTrayMenu() {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  // Without a text source the entries have empty labels, but their commands still work.
  auto text = [&](unsigned id) { return setup_.text ? setup_.text(id) : std::string(); };
  menu.AppendMenu(MF_STRING, ID_CUSTOMIZER, text(kTextOpenTool));
  menu.SetDefaultItem(ID_CUSTOMIZER);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, ID_MONITOR_EXIT, text(kTextExit));
  CPoint at;
  ::GetCursorPos(&at);
  menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x, at.y, this);
  // The customary Win32 step after a menu tracked from a tray icon: an empty message that makes
  // the window's queue turn once the menu has closed.
  PostMessage(WM_NULL);
  menu.DestroyMenu();
}

// Finds the tool by its window title and posts without waiting for it. False means that no such
// window exists or the post failed.
bool CMonitorWnd::TellTool(UINT message) {
  HWND tool = ::FindWindow(nullptr, kToolWindowTitle);
  return tool && ::PostMessage(tool, message, 0, 0);
}

// Brings a running tool to the front and starts the program only when no window has its title, so
// a second double-click does not start a second copy once that window exists.
void CMonitorWnd::OnCustomizer() {
  Trace("CMonitorWnd OnCustomizer\n");
  if (HWND tool = ::FindWindow(nullptr, kToolWindowTitle)) {
    Trace("CMonitorWnd OnCustomizer hWnd!=NULL\n");
    ::SetForegroundWindow(tool);  // the window manager restores a minimised window it activates
    return;
  }
  Trace("CMonitorWnd OnCustomizer hWnd==NULL\n");
  (void)setup_.programs.Open(setup_.paths.programDir / kToolProgram);
}

// Takes in the tool's settings, applies them to the pointer and display, then hands the device's
// part to the job thread. CopyIn comes first because ApplyCurrentMouseSettings reads settings_.
void CMonitorWnd::OnApplyAllSetting(WPARAM firmwareRequest) {
  (void)CopyIn();
  ApplyCurrentMouseSettings();
  (void)ReadOsdSetting(configPath_, osd_);
  if (HWND display = DisplayWindow()) ::PostMessage(display, UM_OSD_CONFIG, 0, OsdConfigParam(osd_));
  if (state_.deviceState.load() == kDeviceConnected &&
      jobThread_.PostJob(JOB_WRITE_CHANGED, static_cast<std::intptr_t>(firmwareRequest))) {
    return;  // the job tells the tool when it is done
  }
  // Reached when the device is not connected or the job was not accepted; the tool is then
  // answered here, as no job will do it.
  if (!TellTool(UM_CFG_APPLY_DONE)) Trace("OnApplyAllSetting Don't find Tessel Option Dialog\n");
  Trace("OnApplyAllSetting  Send Enable OK/Apply Button\n");
}

void CMonitorWnd::ApplyCurrentMouseSettings() {
  // Held through the call because ApplyMouseSettings is given the profile inside settings_, not a
  // copy.
  std::lock_guard lock(state_.settingsLock);
  if (ProfileRecord* profile = CurrentProfile(settings_)) mouse_.ApplyMouseSettings(*profile);
}

}  // namespace brennic
