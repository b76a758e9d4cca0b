/*
 * Turns each result of the watch into a step that the channel runs on the window thread. The steps
 * capture their values by copy, because the caller's arguments may be gone by the time they run,
 * but the view by reference, so it must outlive the queued steps.
 */
#include "quillon/app/WatchPoster.h"

#include "quillon/res/Dialogs.h"

namespace app {

void WatchPoster::PermissionProblem(const std::string& text) {
  channel_.Post([&view = view_, text] { view.ShowPermissionProblem(text); });
}

void WatchPoster::Presence(device::DeviceKind kind, bool present) {
  channel_.Post([&view = view_, kind, present] { view.ShowPresence(kind, present); });
}

void WatchPoster::ImageRead(device::DeviceKind kind, const device::Image& image) {
  channel_.Post([&view = view_, kind, image] { view.Pages().Hold(kind, image); });
}

void WatchPoster::ReceiverProfile(int profile) {
  channel_.Post([&view = view_, profile] { view.ShowProfile(profile); });
}

void WatchPoster::SetUpDone(device::DeviceKind kind, int battery) {
  channel_.Post([&view = view_, kind, battery] {
    // The level is stored before the picture is updated, so the update can already use it.
    view.Pictures().SetLevel(kind, battery, /*setUp=*/true);
    view.UpdateBatteryPicture();
    view.FinishSetUp();
  });
}

void WatchPoster::NoDevices() {
  // One step holds all four changes, so no other posted step can come between them.
  channel_.Post([&view = view_] {
    view.Pictures().ShowBattery(res::mainwnd::kBatteryEmpty);
    view.StopTimers();
    view.EnableDeviceControls(false);
    view.ShowNoDevice();
  });
}

void WatchPoster::BatteryChanged(device::DeviceKind kind, int level) {
  // Stores the level only; the picture changes at a later update.
  channel_.Post([&view = view_, kind, level] { view.Pictures().SetLevel(kind, level); });
}

void WatchPoster::BatteryPolled(bool anyDevice) {
  channel_.Post([&view = view_, anyDevice] {
    if (!anyDevice) view.Pictures().ShowBattery(res::mainwnd::kBatteryEmpty);
    // The picture itself follows at the next icon-timer tick.
    view.Invalidate();
  });
}

void WatchPoster::ProfileSwitched(device::DeviceKind kind, int profile) {
  channel_.Post([&view = view_, kind, profile] {
    // Any other value, such as -1, leaves the shown profile alone, yet the pages are still
    // refilled, from the state as it stands when the step runs.
    if (profile == 1 || profile == 2) view.ShowProfile(profile);
    MainPages& pages = view.Pages();
    if (kind == device::DeviceKind::Mouse) {
      pages.FillFromTx(view.State().tx);
    } else {
      pages.FillFromRx(view.State().rx);
    }
    view.Invalidate();
  });
}

}  // namespace app
