#pragma once
// The write paths' view of the main window, and what the worker asks of the window around a
// path: the snapshot a path starts from, the images and flag it hands back, the window's
// input. Called on the worker; each call goes to the window thread through the one ordered
// channel. The two messages and the snapshot wait there; the rest is posted, so the worker
// never waits on the window for a progress step.

#include <optional>

#include "quillon/app/MainView.h"
#include "quillon/app/WindowChannel.h"
#include "quillon/device/ImageTransfer.h"

namespace app {

class PathPoster final : public device::PathView {
public:
  PathPoster(WindowChannel& channel, MainView& view) : channel_(channel), view_(view) {}

  // The images as the window holds them, the same with the pages collected, and the
  // reconfigure flag, taken behind whatever the window did before (a rescan's fill, the user's
  // last change). None when there is no window to take it from.
  std::optional<device::WriteSnapshot> TakeSnapshot();
  // The window keeps what a path that ran hands back.
  void HandBack(const device::PathResult& result);
  // The window takes input or not.
  void EnableWindow(bool enable);

  // --- PathView ---
  void ShowProgress(bool visible) override;
  void SetProgress(int percent) override;
  void SetBusy(bool busy) override { view_.State().busy = busy; }
  void ShowWriteOutcome(bool success) override;
  void ShowDeviceBusy() override;
  void SystemToWindows() override;
  void SystemDefaults() override;
  void ShowResetImage(device::DeviceKind kind, const device::Image& image) override;

private:
  // Runs `fn` on the window thread behind the steps posted before it and waits for it.
  void OnWindowThread(const std::function<void()>& fn);

  WindowChannel& channel_;
  MainView& view_;
};

}  // namespace app
