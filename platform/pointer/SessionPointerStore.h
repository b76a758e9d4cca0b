#pragma once
// The pointer store of the session's desktop, chosen once at start.

#include <memory>

#include "platform/pointer/DesktopPointerStore.h"
#include "platform/sys/DesktopSession.h"
#include "platform/sys/Trace.h"

namespace pointer {

// Where the session's desktop keeps pointer settings: GSettings on GNOME, KDE's files on KDE;
// null elsewhere, where the display's core pointer and our own settings are all there is.
std::unique_ptr<DesktopPointerStore> MakeDesktopPointerStore(const sys::DesktopSession& session,
                                                             const sys::TraceChannel& trace);

}  // namespace pointer
