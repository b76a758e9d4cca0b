#pragma once
// The device side of the main window's watch: a rescan after device-change notifications
// (a device that came is read, one that went is let go), and the battery and profile polls.
// It runs on the window's worker thread, keeps its own record of the devices (present or not,
// the last profile and battery level each reported) and hands what the window should show to
// a WatchSink by value; it never waits for the window. The devices come through WatchDevices,
// so it runs the same over the real link and over a test's fake.

#include <atomic>
#include <string>

#include "platform/sys/Clock.h"
#include "quillon/device/DeviceLink.h"
#include "quillon/device/ParameterImage.h"

namespace app {

// The devices as the watch reaches them, each by its kind. Worker thread only.
class WatchDevices {
public:
  virtual ~WatchDevices() = default;
  // Looks for the device again and keeps what it finds as the device of `kind` (a present one
  // is opened afresh). True when it is there; devices that matched but could not be opened are
  // added to `found`.
  virtual bool Find(device::DeviceKind kind, device::FindReport& found) = 0;
  // Holds the device against other programs, waiting up to `waitMs` for another holder to let
  // go (0 tries once). False: another program keeps it, nothing is held.
  [[nodiscard]] virtual bool Hold(device::DeviceKind kind, int waitMs) = 0;
  // Lets go of a device Hold took.
  virtual void Release(device::DeviceKind kind) = 0;
  virtual int QueryProfile(device::DeviceKind kind) = 0;  // 0..255, or -1
  virtual int QueryBattery(device::DeviceKind kind) = 0;  // 0..255, or -1
  // Words 0..63 as the device holds them; a failed word reads 0xFFFF.
  virtual void ReadImageWords(device::DeviceKind kind, device::Image& image) = 0;
};

// What the window shows of the watch's results. Called on the worker thread, in the order the
// window should apply them; every value is the window's to keep.
class WatchSink {
public:
  virtual ~WatchSink() = default;
  // The status line's text about a device the user may not open ("": none); said on a change.
  virtual void PermissionProblem(const std::string& text) = 0;
  // The device's pictures and the controls that need it.
  virtual void Presence(device::DeviceKind kind, bool present) = 0;
  // A device that came was read: the image to hold and fill the pages from.
  virtual void ImageRead(device::DeviceKind kind, const device::Image& image) = 0;
  // The receiver, set up while the mouse is away, is on profile 1 or 2: the key page shows it.
  virtual void ReceiverProfile(int profile) = 0;
  // The device that now leads the battery picture was set up: its level, the picture, the
  // timers and the pages' start.
  virtual void SetUpDone(device::DeviceKind kind, int battery) = 0;
  // After a rescan neither device is there.
  virtual void NoDevices() = 0;
  // A battery level that differs from the last one reported for that device.
  virtual void BatteryChanged(device::DeviceKind kind, int level) = 0;
  // A battery poll ran (`anyDevice`: one was there to ask); the picture follows at the next
  // icon tick.
  virtual void BatteryPolled(bool anyDevice) = 0;
  // The polled device has switched to `profile` (1 or 2 name the key page's profile; others
  // only fill the pages again).
  virtual void ProfileSwitched(device::DeviceKind kind, int profile) = 0;
};

class DeviceWatch {
public:
  DeviceWatch(WatchDevices& devices, WatchSink& sink, sys::Clock& clock)
      : devices_(devices), sink_(sink), clock_(clock) {}
  DeviceWatch(const DeviceWatch&) = delete;
  DeviceWatch& operator=(const DeviceWatch&) = delete;

  // Any thread: a device-change notification came (the rescan it asks for waits for quiet).
  void DeviceChanged() { deviceChanges_.fetch_add(1); }
  // Any thread: the window closes; a rescan waiting for quiet gives up.
  void Stop() { stopping_ = true; }

  // Worker thread from here on.
  // Once the notifications have been quiet for a while, looks for both devices again: one that
  // went is reported absent, one that came is held, read and reported. True when another
  // program kept a device that came: the caller asks for another rescan.
  [[nodiscard]] bool Rescan();
  // Asks the leading device (the mouse, else the receiver) for its battery level; skipped when
  // another program holds it: a poll never waits.
  void BatteryPoll();
  // Asks the leading device for its profile; a new one seen on two polls in a row switches the
  // pages. Skipped like the battery poll.
  void ProfilePoll();

  bool Present(device::DeviceKind kind) const { return kind == device::DeviceKind::Mouse ? txPresent_ : rxPresent_; }

private:
  void ReportPermission(const device::FindReport& found);
  void SetUpMouse();
  void SetUpReceiver();
  // The read sequence of a device that was found: words, validity test, fill.
  void ReadImage(device::DeviceKind kind);
  void ReportBattery(device::DeviceKind kind, int level);

  WatchDevices& devices_;
  WatchSink& sink_;
  sys::Clock& clock_;  // the rescan's quiet time
  std::atomic<int> deviceChanges_{0};
  std::atomic<bool> stopping_{false};
  bool txPresent_ = false;
  bool rxPresent_ = false;
  // The levels the window was given last: a poll reports only a change.
  int txBattery_ = 0;
  int rxBattery_ = 0;
  int txLastProfile_ = 0;
  int rxLastProfile_ = 0;
  int profileChangeCount_ = 0;
  // The last permission problem said on stderr and in the status line: each is said once, not
  // at every rescan.
  std::string reportedPermission_;
};

}  // namespace app
