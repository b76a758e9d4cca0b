#pragma once
// The exit statuses of our command-line programs: quillonctl, brennicctl and the small tools
// of the build (through AnswerToolFlags). Each number means the same in all of them, so a
// script or a bug report reads them alike.

namespace sys {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
// The command line was refused (unknown command or option, a bad value, an unreadable input
// file), before anything was touched.
inline constexpr int kExitUsage = 2;
// A device is there but may not be opened: a status of its own, so a script (or a bug report)
// tells a missing udev rule from a missing device.
inline constexpr int kExitNoPermission = 3;
// diff: the two sides differ, as diff(1) says it (trouble is kExitUsage there).
inline constexpr int kExitDiffers = 1;

}  // namespace sys
