#pragma once
// The main window's device work: the feature-report link to both devices, the device watch,
// the worker's requests and the one worker thread that runs them: rescans, the battery and
// profile polls, Apply, OK and the factory reset. It has no window of its own: what the
// window should show goes to the watch's sink and to the write paths' poster, which post it
// through the one ordered channel.

#include <atomic>
#include <functional>
#include <optional>

#include "quillon/app/DeviceWatch.h"
#include "quillon/app/DeviceWorker.h"
#include "quillon/app/LinkDevices.h"
#include "quillon/app/PathPoster.h"
#include "quillon/app/RequestSlot.h"
#include "quillon/app/WatchSetup.h"
#include "quillon/device/DeviceLink.h"
#include "quillon/device/ImageTransfer.h"

namespace app {

class DeviceWork {
public:
  // `busy` is the window's busy flag, which the write paths set through `paths`; `afterEach`
  // runs on the worker after each request; `closeAfterOk` when the OK path wrote and the
  // window may close.
  DeviceWork(const WatchSetup& setup, WatchSink& sink, PathPoster& paths, const std::atomic<bool>& busy,
             std::function<void()> afterEach, std::function<void()> closeAfterOk);
  ~DeviceWork() { Stop(); }
  DeviceWork(const DeviceWork&) = delete;
  DeviceWork& operator=(const DeviceWork&) = delete;

  // Window thread.
  bool Start() { return worker_.Start(); }
  void Store(Request request) { requests_.Store(request); }
  void StorePoll(PollKind kind) { (void)requests_.StorePoll(kind); }  // one already waiting will do
  // A device-change notification: a rescan once the notifications are quiet.
  void DeviceChanged();
  // The window closes: a rescan waiting for quiet gives up, the worker ends what it runs.
  void Stop();
  // Nothing waits for the worker and it runs nothing.
  bool Idle() const { return requests_.Idle(); }

private:
  void RunRequest(const RequestSlot::Taken& taken);
  using WritePath = device::PathResult (*)(const device::PathDevices&, device::WriteSnapshot, device::PathView&);
  // None when there was no window to take the snapshot from.
  std::optional<device::PathResult> RunWritePath(WritePath path);

  device::DeviceLink link_;
  LinkDevices devices_;  // worker thread
  DeviceWatch watch_;    // worker thread, but for its notification and stop calls
  PathPoster& paths_;
  const std::atomic<bool>& busy_;
  std::function<void()> closeAfterOk_;
  RequestSlot requests_;  // the request lock, the worker requests and the poll kind
  DeviceWorker worker_;
};

}  // namespace app
