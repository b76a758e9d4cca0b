/*
 * Asks the window system or the desktop's source for the front window, turns its process id into
 * an executable name, and matches such a name against the profiles' game files.
 */
#include "brennic/core/ForegroundProgram.h"

#include "platform/sys/Text.h"
#include "platform/ui/WindowQuery.h"

namespace brennic {

namespace {

// The file name of a path written with either separator.
std::string_view FileNameOf(std::string_view path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ForegroundWindowProgram::ExecutableInFront() {
  const HWND foreground = ::GetForegroundWindow();
  if (!foreground || !executableOf_) return {};
  DWORD processId = 0;
  ::GetWindowThreadProcessId(foreground, &processId);
  if (processId == 0) return {};
  return executableOf_(processId);
}

std::string DesktopFrontProgram::ExecutableInFront() {
  const focus::FrontAnswer front = source_.Front();
  if (!front.window) return {};
  // A positive process id decides alone, even when its name comes back empty; the app id serves
  // only without one.
  if (front.window->pid > 0) return executableOf_ ? executableOf_(static_cast<DWORD>(front.window->pid)) : "";
  return front.window->appIdNamesProgram ? front.window->appId : "";
}

int ProfileOfProgram(const SettingsBlock& settings, std::string_view executable) {
  for (int p = 0; p < kProfileCount; ++p) {
    const std::string game = FieldText(settings.profiles[p].GameFile);
    const std::string_view trimmed = sys::Trim(game);
    // Without the empty check, a profile with no game file could match the "" of a program that
    // cannot be told.
    if (!trimmed.empty() && sys::SameName(FileNameOf(trimmed), executable)) return p;
  }
  return -1;
}

}  // namespace brennic
