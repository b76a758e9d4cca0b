#pragma once
// What passes between the monitor and the on-screen display program with its four applets:
// the programs' paths and window titles, the display settings record the configuration tool
// keeps in config.ini, and the message record other programs send by WM_COPYDATA.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/IniFile.h"
#include "platform/ui/Defs.h"

namespace brennic {

#pragma pack(push, 1)
// config.ini, section OSDSetting, key config: a structure owned by the configuration tool and
// the display. The monitor reads four fields; the rest passes through untouched.
struct OsdSetting {
  std::uint8_t reserved0[8];
  std::int32_t showProfile;  // 1 = show the profile on a profile change
  std::int32_t showMacro;    // 1 = show the macro's name when a macro button is pressed
  std::uint8_t reserved1[16];
  std::uint16_t displayWord1;  // passed to the display with UM_OSD_CONFIG
  std::uint8_t reserved2[2];
  std::uint16_t displayWord2;
  std::uint8_t reserved3[310];
};
#pragma pack(pop)
static_assert(sizeof(OsdSetting) == 348);
static_assert(offsetof(OsdSetting, showProfile) == 8);
static_assert(offsetof(OsdSetting, showMacro) == 12);
static_assert(offsetof(OsdSetting, displayWord1) == 32);
static_assert(offsetof(OsdSetting, displayWord2) == 36);

inline constexpr std::string_view kOsdSettingSection = "OSDSetting";
inline constexpr std::string_view kOsdSettingKey = "config";
inline constexpr std::string_view kOsdDataSection = "OSDData";
inline constexpr std::string_view kOsdMessageKey = "Message";
inline constexpr std::string_view kMacroOsdSection = "MacroOSD";
inline constexpr std::string_view kMacroNumberKey = "Number";
inline constexpr std::string_view kMacroNameKey = "MacroName";

// The record from config.ini into `out`; false (and `out` as it was) when the entry is missing
// or damaged.
bool ReadOsdSetting(const std::filesystem::path& configFile, OsdSetting& out);
bool ReadOsdSetting(const sys::IniFile& config, OsdSetting& out);

// UM_OSD_CONFIG's lParam: the first word in the high half, the second in the low half.
LPARAM OsdConfigParam(const OsdSetting& setting);

// The display program and the applets, in the order they are started, by their path under the
// program's folder and the title of the window that closes them.
struct DisplayProgram {
  const char* path;
  const char* windowTitle;
};
inline constexpr DisplayProgram kDisplayPrograms[] = {
    {"osdview", "VX-2741_Gaming_Mouse_Normal_OSD"},      {"Applets/loadmeter", "VX-2741 Gaming Mouse CPU RAM OSD"},
    {"Applets/mailpeek", "VX-2741 Gaming Mouse Pop3"},   {"Applets/osdcall", "VX-2741 Gaming Mouse OSD SKYPE"},
    {"Applets/osdchat", "VX-2741 Gaming Mouse OSD MSN"},
};
// They are closed in this order: display, mail checker, CPU/RAM display, call, chat.
inline constexpr int kDisplayCloseOrder[] = {0, 2, 1, 3, 4};

// A message record sent by WM_COPYDATA: exactly 151 bytes, the text from byte 1 to the first
// NUL, at most 150 bytes. Nothing for any other length.
inline constexpr std::size_t kDisplayMessageRecordBytes = 151;
std::optional<std::string> DisplayMessageText(const COPYDATASTRUCT& data);

}  // namespace brennic
