/*
 * Maps the session to one source and starts it. The first branch that fits decides: when its
 * source cannot start, no other is tried and a NoFrontSource carrying the reason takes its place,
 * so the caller always gets an object, never null.
 */
#include "platform/focus/FrontSourceChoice.h"

#include "platform/focus/DisplayFrontSource.h"
#include "platform/focus/KWinFrontSource.h"
#include "platform/focus/SwayFrontSource.h"
#include "platform/focus/ToplevelFrontSource.h"

namespace focus {

namespace {

// Said once when nothing tells the program in front: profiles stay as the mouse and the tool
// set them, and a tilt scrolls through the injector at the cursor.
std::unique_ptr<FrontProgramSource> None(const std::string& why, const sys::TraceChannel& trace) {
  trace.Diagnostic("Wayland session: native Wayland programs are not visible through Xwayland and " + why +
                   "; profiles are not switched by the program in front, and tilting scrolls with "
                   "horizontal wheel steps at the cursor");
  return std::make_unique<NoFrontSource>(why);
}

}  // namespace

std::unique_ptr<FrontProgramSource> MakeFrontProgramSource(const sys::DesktopSession& session,
                                                           const sys::Environment& env,
                                                           const FrontSourceNames& names,
                                                           FrontProgramSource::Changed changed,
                                                           const sys::TraceChannel& trace) {
  if (!session.wayland) {
    // `changed` is not used on this path: the source reads the server anew at each question and
    // has nothing to announce.
    trace.Line("the program in front: the X server's active window");
    return std::make_unique<DisplayFrontSource>();
  }
  std::string problem;
  std::unique_ptr<FrontProgramSource> source;
  std::string desktop;
  // The desktop's kind goes before SWAYSOCK, so a KDE session that has the variable set still asks
  // KWin. An empty SWAYSOCK counts as unset.
  if (session.desktop == sys::DesktopKind::kKde) {
    desktop = "KWin";
    source = KWinFrontSource::Make(names.busName, names.kwinScript, names.scriptFolder, changed, trace, &problem);
  } else if (session.desktop == sys::DesktopKind::kGnome) {
    desktop = "GNOME Shell";
    source = GnomeFrontSource::Make(names.busName, names.gnome, changed, trace, &problem);
  } else if (const auto socket = env("SWAYSOCK"); socket && !socket->empty()) {
    desktop = "sway";
    source = SwayFrontSource::Make(*socket, changed, trace, &problem);
  } else {
    // Other wlroots compositors: their list of windows, where they offer it.
    std::string why;
    if (auto toplevels = ToplevelFrontSource::Make(changed, trace, &why)) {
      trace.Line("the program in front: as " + toplevels->Desktop() +
                 " tells it, by application id (a weaker match than a program's name)");
      return toplevels;
    }
    return None("the compositor tells no program in front (" + why + ")", trace);
  }
  // `problem` holds what Make reported. Under GNOME with no bus the reason reads "GNOME Shell
  // cannot tell the program in front (no session bus)", and Front() gives the same text as
  // `unknown`.
  if (!source) return None(desktop + " cannot tell the program in front (" + problem + ")", trace);
  trace.Line("the program in front: as " + desktop + " tells it");
  return source;
}

}  // namespace focus
