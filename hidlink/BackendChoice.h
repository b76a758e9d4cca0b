#pragma once
// Which way of reaching the mouse libhidlink.so takes, from HIDLINK_BACKEND (see hidlink.h):
// "sim" is the simulated mouse, "hidraw" or nothing the real one, anything else is unknown
// (the library then uses hidraw). Header-only, so a program that loads the library can tell
// whether a real mouse may be behind it.

#include <cstdlib>
#include <string_view>

namespace hidlink {

enum class BackendChoice { kHidraw, kSim, kUnknown };

inline BackendChoice ChosenBackend() {
  const char* name = std::getenv("HIDLINK_BACKEND");
  const std::string_view choice = name && *name ? name : "hidraw";
  if (choice == "sim") return BackendChoice::kSim;
  return choice == "hidraw" ? BackendChoice::kHidraw : BackendChoice::kUnknown;
}

}  // namespace hidlink
