#include "brennic/settings/AppPaths.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/sys/SettingsFolder.h"

namespace brennic {

std::optional<AppPaths> ResolveAppPaths(const std::filesystem::path& programDir, std::string* problem) {
  // A folder the user may write but does not own alone (a shared folder) is no place for the
  // user's settings.
  if (::access(programDir.c_str(), W_OK) == 0 && sys::IsSettingsFolder(programDir, nullptr)) {
    return AppPaths{programDir, programDir};
  }

  std::filesystem::path configHome;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && xdg[0] == '/') {
    configHome = xdg;
  } else if (home && home[0] == '/') {
    configHome = std::filesystem::path(home) / ".config";
  } else {
    if (problem) *problem = programDir.string() + " is not writable and there is no XDG_CONFIG_HOME or HOME";
    return std::nullopt;
  }
  const std::filesystem::path dataDir = configHome / "brennic";
  if (!sys::PrepareSettingsFolder(dataDir, problem)) return std::nullopt;
  return AppPaths{programDir, dataDir};
}

}  // namespace brennic
