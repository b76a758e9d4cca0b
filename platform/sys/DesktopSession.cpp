/*
 * Works out the desktop and the session type from environment variables read through a callable,
 * so the same logic serves the process's own environment and a supplied one.
 */
#include "platform/sys/DesktopSession.h"

#include <cstdlib>
#include <string_view>

namespace sys {

namespace {

std::optional<DesktopKind> KindOfName(std::string_view name) {
  if (name == "GNOME" || name == "GNOME-Classic" || name == "GNOME-Flashback" || name == "Unity") {
    return DesktopKind::kGnome;
  }
  if (name == "KDE") return DesktopKind::kKde;
  return std::nullopt;
}

}  // namespace

DesktopSession DetectDesktopSession(const Environment& env) {
  DesktopSession session;
  if (const auto list = env("XDG_CURRENT_DESKTOP")) {
    std::string_view rest = *list;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      if (const auto kind = KindOfName(rest.substr(0, colon))) {
        session.desktop = *kind;
        break;
      }
      // The last entry has no colon, and npos + 1 would wrap to 0 and read the same entry for
      // ever; an empty rest ends the loop.
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  const auto type = env("XDG_SESSION_TYPE");
  const auto wayland = env("WAYLAND_DISPLAY");
  session.wayland = (type && *type == "wayland") || (wayland && !wayland->empty());
  return session;
}

DesktopSession DetectDesktopSession() {
  return DetectDesktopSession([](const char* name) -> std::optional<std::string> {
    // getenv gives null for an unset variable, from which no std::string may be built.
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  });
}

}  // namespace sys
