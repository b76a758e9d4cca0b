/*
 * Chooses the folder for settings: the program's own when the user may write it, else a brennic
 * folder under the user's configuration home, created on the way.
 */
#include "brennic/AppPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace brennic {

std::optional<AppPaths> ResolveAppPaths(const std::filesystem::path& programDir, std::string* problem) {
  if (::access(programDir.c_str(), W_OK) == 0) return AppPaths{programDir, programDir};

  std::filesystem::path configHome;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // Only an absolute path counts; an empty or relative value falls through to HOME.
  if (xdg && xdg[0] == '/') {
    configHome = xdg;
  } else if (home && home[0] == '/') {
    configHome = std::filesystem::path(home) / ".config";
  } else {
    if (problem) *problem = programDir.string() + " is not writable and there is no XDG_CONFIG_HOME or HOME";
    return std::nullopt;
  }
  const std::filesystem::path dataDir = configHome / "brennic";
  std::error_code ec;
  // An error here goes unread because mkdir below then fails and gives the reason.
  std::filesystem::create_directories(configHome, ec);
  if (::mkdir(dataDir.c_str(), 0700) == -1 && errno != EEXIST) {
    if (problem) *problem = dataDir.string() + ": mkdir: " + std::strerror(errno);
    return std::nullopt;
  }
  return AppPaths{programDir, dataDir};
}

}  // namespace brennic
