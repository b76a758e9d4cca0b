#pragma once
// Where the monitor finds its parts and keeps its settings. The libraries it loads and the
// programs it starts lie beside the running program. config.ini and the profile folder config/
// lie there too when that folder is the user's own (a build tree or a portable copy: the user
// may write it and nobody else may); any other copy keeps them in $XDG_CONFIG_HOME/brennic/
// ($HOME/.config/brennic/ without it), which must be a settings folder of the user
// (platform/sys/SettingsFolder.h).

#include <filesystem>
#include <optional>
#include <string>

namespace brennic {

struct AppPaths {
  std::filesystem::path programDir;  // libraries and peer programs
  std::filesystem::path dataDir;     // config.ini and config/
};

// The paths for a program in `programDir`, making the settings folder (mode 0700) when it is
// the per-user one. Nothing, with the reason naming the folder, when no settings folder can be
// had.
std::optional<AppPaths> ResolveAppPaths(const std::filesystem::path& programDir, std::string* problem);

}  // namespace brennic
