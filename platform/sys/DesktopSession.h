#pragma once
// Which desktop the user's session runs, and whether it is a Wayland session, from the
// variables a login manager sets:
//   XDG_CURRENT_DESKTOP  a colon-separated list, most specific first ("ubuntu:GNOME", "KDE");
//                        the first name we know decides (GNOME and its classic and flashback
//                        sessions, Unity: GNOME's settings; KDE: KDE's)
//   XDG_SESSION_TYPE     "wayland" for a Wayland session
//   WAYLAND_DISPLAY      set in a Wayland session even without a login manager
// The programs are X clients; in a Wayland session they run through Xwayland (WaylandLimits).

#include <functional>
#include <optional>
#include <string>

namespace sys {

enum class DesktopKind { kGnome, kKde, kOther };

struct DesktopSession {
  DesktopKind desktop = DesktopKind::kOther;
  bool wayland = false;
};

// A variable's value, nothing when unset.
using Environment = std::function<std::optional<std::string>(const char* name)>;

DesktopSession DetectDesktopSession(const Environment& env);
// From this process's environment.
DesktopSession DetectDesktopSession();

}  // namespace sys
