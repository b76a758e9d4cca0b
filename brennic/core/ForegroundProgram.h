#pragma once
// Which program is in front, as the monitor's core asks it: the foreground timer picks the
// profile whose game file names that program. One small face with one backend per way of
// telling; the core asks it on each tick and never learns how the answer was found.

#include <functional>
#include <string>
#include <string_view>

#include "brennic/settings/SettingsBlock.h"
#include "platform/focus/FrontProgram.h"
#include "platform/ui/Defs.h"

namespace brennic {

class ForegroundProgram {
public:
  virtual ~ForegroundProgram() = default;
  // The executable file name of the program whose window is in front, as the process has it
  // ("game.exe", "firefox"); "" when it cannot be told (no window in front, a process that has
  // ended, a desktop that does not say).
  virtual std::string ExecutableInFront() = 0;
  // True where a tilt may look into the window under the pointer (every window of an X11
  // session); elsewhere it scrolls with wheel steps at the cursor.
  virtual bool SeesWindowUnderPointer() const { return true; }
};

// The program in front as the session's desktop tells it (platform/focus: the X server, KWin,
// GNOME Shell or sway), by its process's program name.
class DesktopFrontProgram final : public ForegroundProgram {
public:
  DesktopFrontProgram(focus::FrontProgramSource& source, std::function<std::string(DWORD processId)> executableOf)
      : source_(source), executableOf_(std::move(executableOf)) {}
  std::string ExecutableInFront() override;
  bool SeesWindowUnderPointer() const override { return source_.SeesWindowUnderPointer(); }

private:
  focus::FrontProgramSource& source_;
  std::function<std::string(DWORD)> executableOf_;
};

// The window system's foreground window and the process that owns it: on X11 (and for the X
// programs of a Wayland session) the active window's _NET_WM_PID.
class ForegroundWindowProgram final : public ForegroundProgram {
public:
  // `executableOf` gives a process's executable file name ("" when it cannot be told).
  explicit ForegroundWindowProgram(std::function<std::string(DWORD processId)> executableOf)
      : executableOf_(std::move(executableOf)) {}
  std::string ExecutableInFront() override;

private:
  std::function<std::string(DWORD)> executableOf_;
};

// A session whose program in front cannot be told: nothing is ever in front.
class NoForegroundProgram final : public ForegroundProgram {
public:
  std::string ExecutableInFront() override { return {}; }
  bool SeesWindowUnderPointer() const override { return false; }
};

// The profile (0..4) whose game file, trimmed, names `executable` by its file name (either
// separator, any case); the first in order; -1 when none does.
int ProfileOfProgram(const SettingsBlock& settings, std::string_view executable);

}  // namespace brennic
