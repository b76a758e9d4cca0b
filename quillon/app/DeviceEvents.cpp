/*
 * Forwards device changes to the window as posted messages, from either udev events or edits of
 * the simulation's state file; the callbacks keep a reference to the target, which must therefore
 * outlive a started source.
 */
#include "quillon/app/DeviceEvents.h"

#include "platform/ui/Wnd.h"
#include "sim/TxRxBackend.h"

namespace app {

void NotificationTarget::Post() const {
  // A closed window drops it.
  if (HWND h = hwnd_.load()) (void)::PostMessage(h, WM_DEVICECHANGE, kDeviceNodesChanged, 0);
}

bool UdevDeviceEvents::Start(NotificationTarget& target, std::string* error) {
  if (!monitor_.Start()) {
    if (error) *error = monitor_.LastError();
    return false;
  }
  // The loop empties the monitor at each wake-up and posts once per event read.
  if (!watcher_.Start(monitor_.Fd(), [this, &target] {
        while (monitor_.ReadEvent()) target.Post();
      })) {
    if (error) *error = watcher_.LastError();
    return false;
  }
  return true;
}

void UdevDeviceEvents::Stop() { watcher_.Stop(); }

bool SimDeviceEvents::Start(NotificationTarget& target, std::string* error) {
  backend_.SetPresenceListener([&target] { target.Post(); });
  // A file caught half-written is read again at its next change.
  if (!watcher_.Start(statePath_, [this] { (void)backend_.ReloadFromFile(); })) {
    if (error) *error = watcher_.LastError();
    return false;
  }
  return true;
}

void SimDeviceEvents::Stop() {
  // The listener refers to the target given to Start(), so it is dropped along with the watcher.
  watcher_.Stop();
  backend_.SetPresenceListener(nullptr);
}

}  // namespace app
