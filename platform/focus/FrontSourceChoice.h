#pragma once
// The one source of the program in front for this run, chosen once at start from the session:
//   an X11 session (no Wayland display)        the X server (DisplayFrontSource)
//   a Wayland session of KDE                   KWin, through our script
//   a Wayland session of GNOME                 GNOME Shell, through our extension
//   a Wayland session with $SWAYSOCK           sway's IPC
//   another Wayland session whose compositor   its list of windows (wlroots' protocol), by
//   offers zwlr_foreign_toplevel_manager_v1    application id
//   any other Wayland session, or a source that cannot start: none, with the reason
// Each choice is said once in the trace; a desktop whose source cannot start is said on stderr.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/focus/FrontProgram.h"
#include "platform/focus/GnomeFrontSource.h"
#include "platform/sys/DesktopSession.h"
#include "platform/sys/Trace.h"

namespace focus {

// What the program names for itself on the desktop.
struct FrontSourceNames {
  std::string busName;                   // its object's bus name
  std::string kwinScript;                // the name of its script in KWin
  GnomeFrontSource::ExtensionIds gnome;  // its extension's ids
  std::filesystem::path scriptFolder;    // where the script's file is written (the runtime folder)
};

std::unique_ptr<FrontProgramSource> MakeFrontProgramSource(const sys::DesktopSession& session,
                                                           const sys::Environment& env,
                                                           const FrontSourceNames& names,
                                                           FrontProgramSource::Changed changed,
                                                           const sys::TraceChannel& trace);

}  // namespace focus
