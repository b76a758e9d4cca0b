#pragma once
// The names and numbers the monitor shares with other programs: its named objects and window
// titles, the messages it exchanges with the configuration tool and the on-screen display, its
// own commands and timers. Other programs match these exactly. Plain numbers (the types UINT,
// WPARAM and UINT_PTR of platform/ui/Defs.h stand for), so that a program without windows
// names them too.

#include <cstdint>
#include <string_view>

namespace brennic {

// --- Named objects and window titles ---
inline constexpr const char* kInstanceMutexName = "VX-2741_Gaming_Mouse_Normal_Monitor_Mutex";
inline constexpr const char* kMonitorWindowTitle = "VX-2741_Gaming_Mouse_Normal_Monitor";
inline constexpr const char* kSettingsMutexName = "VX-2741_Gaming_Mouse_Normal_Mutex_Object";
inline constexpr const char* kSharedSettingsName = "VX-2741_Gaming_Mouse_Normal_Share_Data";
inline constexpr const char* kDisplayWindowTitle = "VX-2741_Gaming_Mouse_Normal_OSD";
inline constexpr const char* kToolWindowTitle = "Corvane";

// --- Messages the monitor's window handles ---
inline constexpr unsigned UM_SYSTRAY_NOTIFY = 1036;
inline constexpr unsigned UM_APPLY_ALL_SETTING = 1224;  // wParam 1: also download the sensor firmware
inline constexpr unsigned UM_RELOAD_SETTING = 1226;
inline constexpr unsigned UM_RELOAD_MOUSE_SETTING = 1227;
// The two the bridge library posts, the numbers the monitor gives it when it opens the monitor.
inline constexpr unsigned kDeviceEventMessage = 1325;                   // UM_DEVICE_EVENT
inline constexpr unsigned kDevicePresenceMessage = 1326;                // UM_DEVICE_PRESENCE
inline constexpr unsigned UM_DEVICE_EVENT = kDeviceEventMessage;        // wParam class, lParam value
inline constexpr unsigned UM_DEVICE_PRESENCE = kDevicePresenceMessage;  // wParam 1 connected, 0 removed
// Messages the tool may send that mean nothing to the monitor.
inline constexpr unsigned kIgnoredToolMessages[] = {1228, 1229, 1274, 1327};

// --- Messages to the configuration tool's window (wParam 0, lParam 0) ---
inline constexpr unsigned UM_CFG_DEVICE_READ = 1254;
inline constexpr unsigned UM_CFG_PROFILE_CHANGED = 1255;
inline constexpr unsigned UM_CFG_APPLY_DONE = 1256;
inline constexpr unsigned UM_CFG_STATE_CHANGED = 1257;

// --- Messages to the on-screen display's window ---
inline constexpr unsigned UM_OSD_SHOW = 1324;
inline constexpr unsigned UM_OSD_CONFIG = 1326;
inline constexpr std::uintptr_t kOsdShowProfile = 40;  // lParam: profile index << 16
inline constexpr std::uintptr_t kOsdShowMessage = 50;  // OSDData/Message of config.ini
inline constexpr std::uintptr_t kOsdShowMacro = 70;    // MacroOSD/Number and MacroName of config.ini

// --- Commands of the tray menu ---
inline constexpr unsigned ID_CUSTOMIZER = 6001;
inline constexpr unsigned ID_MONITOR_EXIT = 6002;

// --- Timers of the monitor's window ---
inline constexpr std::uintptr_t kVolumeRepeatTimer = 101;   // 300 ms
inline constexpr std::uintptr_t kKeyRepeatTimer = 102;      // 1000 ms, then 100 ms
inline constexpr std::uintptr_t kForegroundTimer = 500;     // 2000 ms
inline constexpr std::uintptr_t kFirstReadTimer = 502;      // 200 ms, once
inline constexpr std::uintptr_t kConnectSettleTimer = 503;  // 8000 ms, once
inline constexpr std::uintptr_t kTrayCheckTimer = 504;      // 5000 ms after the icon was added, once
inline constexpr std::uintptr_t kInstanceCheckTimer = 505;  // 1000 ms: the single-instance object's file

// --- The tray icon ---
inline constexpr unsigned kTrayIconId = 102;

// --- Texts of the language library ---
inline constexpr unsigned kTextOpenTool = 1002;
inline constexpr unsigned kTextExit = 1003;
inline constexpr unsigned kTextTrayTip = 1004;
inline constexpr unsigned kTextToolMissing = 1005;  // %1 the program, %2 the folder
inline constexpr unsigned kTextNoAccess = 1006;     // %1 the mouse's node, %2 the udev rule file
inline constexpr unsigned kTextWaiting = 1007;      // started from the launcher, no mouse yet

}  // namespace brennic
