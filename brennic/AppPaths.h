#pragma once
// Where the monitor finds its parts and keeps its settings. The libraries it loads and the
// programs it starts lie beside the running program. config.ini and the profile folder config/
// lie there too when the user can write that folder (a build tree or a portable copy); an
// installed copy in a folder the user cannot write keeps them in $XDG_CONFIG_HOME/brennic/
// ($HOME/.config/brennic/ without it).

#include <filesystem>
#include <optional>
#include <string>

namespace brennic {

struct AppPaths {
  std::filesystem::path programDir;  // libraries and peer programs
  std::filesystem::path dataDir;     // config.ini and config/
};

// The paths for a program in `programDir`, making the settings folder (mode 0700) when it is
// the per-user one. Nothing, with the reason, when no settings folder can be had.
std::optional<AppPaths> ResolveAppPaths(const std::filesystem::path& programDir, std::string* problem);

}  // namespace brennic
