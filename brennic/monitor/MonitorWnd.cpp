#include "brennic/monitor/MonitorWnd.h"

#include <algorithm>
#include <filesystem>

#include "brennic/common/MonitorMessages.h"
#include "brennic/common/MonitorTrace.h"
#include "platform/dbus/DesktopNotification.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/WindowQuery.h"

namespace brennic {

namespace {

constexpr const char* kToolProgram = "Option";
// The program's name and its icon's in the icon theme.
constexpr const char* kProgramName = "brennic";
// The notification's texts when the language library has none (an older one).
constexpr const char* kWaitingSummaryFallback = "VX-2741 Gaming Mouse";
constexpr const char* kWaitingFallback =
    "The monitor runs and waits for the mouse; its icon shows in the notification area once the mouse is connected.";

// What other programs may post to the monitor: the configuration tool's messages, from the
// tool, and the request of a second monitor (which has no window) to open the tool. Nothing
// else: the device events come only from the bridge inside this process, and the tray, the
// timers and the exit command are the monitor's own.
std::vector<ui::ForeignMessageRule> ForeignMessageRules() {
  std::vector<ui::ForeignMessageRule> rules;
  for (UINT message : {UM_APPLY_ALL_SETTING, UM_RELOAD_SETTING, UM_RELOAD_MOUSE_SETTING}) {
    rules.push_back({message, std::nullopt, kToolWindowTitle});
  }
  for (UINT message : kIgnoredToolMessages) rules.push_back({message, std::nullopt, kToolWindowTitle});
  rules.push_back({WM_COMMAND, ID_CUSTOMIZER, ""});
  return rules;
}

}  // namespace

void CMonitorWnd::PostFromBridge(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
  (void)::PostMessage(reinterpret_cast<HWND>(window), message, wParam, lParam);  // a closed window drops it
}

CMonitorWnd::CMonitorWnd(MonitorSetup& setup)
    : setup_(setup), tray_(*this, setup.text, setup.trayIcon), core_(setup, *this) {}

CMonitorWnd::~CMonitorWnd() {
  if (m_hWnd) DestroyWindow();
}

bool CMonitorWnd::CreateMonitorWindow() {
  createError_.clear();
  // Never shown: a popup that the task bar and the task switcher leave out.
  if (!CreateEx(0, kClassName, kMonitorWindowTitle, WS_POPUP, CRect(100, 100, 200, 200), nullptr, 0)) {
    if (createError_.empty()) createError_ = "the monitor's window could not be created";
    return false;
  }
  return true;
}

int CMonitorWnd::OnCreate(CREATESTRUCT* cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ui::Desktop::Current()->RestrictForeignMessages(m_hWnd, ForeignMessageRules());
  if (setup_.front) tray_.SetDesktopNeed(setup_.front->Problem());  // before the icon shows
  if (!core_.Start(m_hWnd, &createError_)) return -1;
  ModifyStyleEx(0, WS_EX_TOOLWINDOW);
  return 0;
}

void CMonitorWnd::OnDestroy() {
  KillTimer(kTrayCheckTimer);
  core_.Stop();
  tray_.Hide();
  CWnd::OnDestroy();
}

// --- Messages ---

LRESULT CMonitorWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case UM_APPLY_ALL_SETTING:
    case UM_RELOAD_SETTING:
    case UM_RELOAD_MOUSE_SETTING: core_.OnToolMessage(msg, wParam); return 0;
    case UM_SYSTRAY_NOTIFY: OnSystrayNotify(wParam, lParam); return 0;
    case UM_DEVICE_EVENT: core_.OnDeviceEvent(EventOfEventMessage(wParam, lParam)); return 1;
    case UM_DEVICE_PRESENCE: core_.OnDeviceEvent(EventOfPresenceMessage(wParam)); return 1;
    case WM_APPCOMMAND: core_.OnSessionEvent(AppCommand{static_cast<unsigned>((lParam >> 16) & 0x0FFF)}); return 1;
    case Monitor::kJobReportMessage: core_.OnJobReport(static_cast<JobReport>(wParam)); return 0;
    case Monitor::kFrontChangedMessage:
      if (setup_.front) tray_.SetDesktopNeed(setup_.front->Problem());
      core_.OnFrontChanged();
      return 0;
    default: break;
  }
  if (std::find(std::begin(kIgnoredToolMessages), std::end(kIgnoredToolMessages), msg) !=
      std::end(kIgnoredToolMessages)) {
    return msg == 1327 ? 1 : 0;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

BOOL CMonitorWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_CUSTOMIZER: OnCustomizer(); return TRUE;
    case ID_MONITOR_EXIT: PostMessage(WM_CLOSE); return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
  }
}

void CMonitorWnd::OnTimer(UINT_PTR id) {
  if (id == kTrayCheckTimer) {
    tray_.OnCheckTimer();
  } else if (!core_.OnTimer(id)) {
    CWnd::OnTimer(id);
  }
}

BOOL CMonitorWnd::OnCopyData(CWnd* from, COPYDATASTRUCT* data) {
  if (data) {
    if (std::optional<std::string> text = DisplayMessageText(*data)) core_.OnSessionEvent(DisplayMessage{*text});
  }
  return TRUE;
}

void CMonitorWnd::OnSystrayNotify(WPARAM id, LPARAM mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONDOWN: (void)RaiseOpenPopup(); break;  // the window itself is never shown
    case WM_LBUTTONDBLCLK:
      trace.Printf("OnSystrayNotify WM_LBUTTONDBLCLK\n");
      OnCustomizer();
      break;
    case NIN_SELECT:
      // A notification area that activates the icon itself (one click in most hosts on the
      // session bus): the default action, as the double click is in the X tray.
      trace.Printf("OnSystrayNotify NIN_SELECT\n");
      OnCustomizer();
      break;
    case WM_RBUTTONDOWN:
      // One menu at a time: a notification area may ask for it again and again while it is open.
      if (!RaiseOpenPopup()) {
        PopupOpen open(popupOpen_);
        tray_.ShowMenu();
      }
      break;
    default: break;
  }
}

bool CMonitorWnd::RaiseOpenPopup() {
  if (!popupOpen_) return false;
  // The box (or menu) is owned by the monitor's window, which is never shown.
  if (HWND popup = ::GetWindow(m_hWnd, GW_ENABLEDPOPUP)) ::SetForegroundWindow(popup);
  return true;
}

// --- The host's reach ---

bool CMonitorWnd::PostToProgram(const char* windowTitle, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = ::FindWindow(nullptr, windowTitle);
  return window && ::PostMessage(window, message, wParam, lParam);
}

void CMonitorWnd::WaitingForMouse() {
  // Started by the session, it waits quietly (the line on stderr goes to the session's log); a
  // user who has just started it from the menu and sees no icon is told that it runs.
  if (!setup_.fromLauncher) return;
  const auto text = [&](unsigned id, const char* fallback) {
    std::string t = setup_.text ? setup_.text(id) : std::string();
    return t.empty() ? std::string(fallback) : t;
  };
  const dbus::DesktopNotification notification{
      .application = kProgramName,
      .icon = kProgramName,
      .summary = text(kTextTrayTip, kWaitingSummaryFallback),
      .body = text(kTextWaiting, kWaitingFallback),
  };
  std::string problem;
  if (!dbus::ShowDesktopNotification(notification, &problem)) trace.Line("no desktop notification: " + problem);
}

void CMonitorWnd::OnCustomizer() {
  // One box rather than a pile of them: the one open comes to the front again.
  if (RaiseOpenPopup()) return;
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

}  // namespace brennic
