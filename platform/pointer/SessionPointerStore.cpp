/*
 * Turns the session's desktop kind into a newly made pointer store owned by the caller, or null.
 */
#include "platform/pointer/SessionPointerStore.h"

#include "platform/pointer/GSettingsPointerStore.h"
#include "platform/pointer/KdePointerStore.h"

namespace pointer {

std::unique_ptr<DesktopPointerStore> MakeDesktopPointerStore(const sys::DesktopSession& session,
                                                             const sys::TraceChannel& trace) {
  switch (session.desktop) {
    case sys::DesktopKind::kGnome: return std::make_unique<GSettingsPointerStore>(trace);
    case sys::DesktopKind::kKde:
      return std::make_unique<KdePointerStore>(KdePointerStore::DefaultConfigHome(), trace);
    case sys::DesktopKind::kOther: return nullptr;
  }
  // Reached only by a kind without a case above; leaving out a default label lets compilers warn
  // about one.
  return nullptr;
}

}  // namespace pointer
