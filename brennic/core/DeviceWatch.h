#pragma once
// The presence of the mouse as the monitor follows it: the bridge's monitor and the device
// opened at start; a connection taken only after the mouse has settled (8 s, during which the
// window keeps serving), then a full read; a removal that closes the device and cuts a running
// job short; a presence that repeats the current state changes nothing. While the mouse is
// there, the foreground-program timer runs. Window thread only; what the monitor shows of it
// (tray icon, the Device key, the tool) goes to the host.

#include <cstdint>

#include "brennic/common/MonitorState.h"
#include "brennic/common/WindowTimers.h"
#include "brennic/device/DeviceBridge.h"
#include "brennic/core/DeviceJobThread.h"

namespace brennic {

class DeviceWatchHost {
public:
  virtual ~DeviceWatchHost() = default;
  // The mouse came and was opened after its pause (not at start).
  virtual void MouseConnected() = 0;
  // The mouse went: the device is closed and a running job was asked to stop.
  virtual void MouseRemoved() = 0;
};

class DeviceWatch {
public:
  DeviceWatch(DeviceBridge& bridge, MonitorState& state, WindowTimers& timers, DeviceJobQueue& jobs,
              DeviceWatchHost& host)
      : bridge_(bridge), state_(state), timers_(timers), jobs_(jobs), host_(host) {}

  // Starts the bridge's monitor for `window` and opens the mouse; when it is there, the full
  // read follows shortly (kFirstReadTimer) and the foreground timer runs. True: the mouse is
  // open. The device state is the caller's to set once the start has finished.
  bool Start(std::uintptr_t window, std::uint32_t eventMessage, std::uint32_t presenceMessage);
  void Presence(bool connected);
  // kConnectSettleTimer ticked: the pause after a connection is over.
  void OnSettleTimer();
  // kFirstReadTimer ticked.
  void OnFirstReadTimer();
  // Stops the timers the watch started; the monitor closes the bridge itself at its end.
  void Stop();

private:
  DeviceBridge& bridge_;
  MonitorState& state_;
  WindowTimers& timers_;
  DeviceJobQueue& jobs_;
  DeviceWatchHost& host_;
  bool connectPending_ = false;
};

}  // namespace brennic
