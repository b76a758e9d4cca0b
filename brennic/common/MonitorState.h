#pragma once
// What the window's thread shares with the device job thread: the device presence, the job's
// busy and abort flags, the lock of the working settings block and the lock that keeps the
// mouse's exchanges in one sequence. One object, owned by the monitor's core and handed to
// the threads by reference, so a test can make as many as it needs.

#include <atomic>
#include <mutex>

namespace brennic {

enum DeviceState : int {
  kDeviceAbsentAtStart = 0,
  kDeviceConnected = 1,
  kDeviceRemoved = 2,
};

class MonitorState {
public:
  std::atomic<int> deviceState{kDeviceAbsentAtStart};
  // Set while a device job runs.
  std::atomic<bool> jobBusy{false};
  // A request to the running job to stop at its next check; cleared when a job starts.
  std::atomic<bool> jobAbort{false};
  // Set once the monitor shuts down: jobs still queued are dropped.
  std::atomic<bool> closing{false};

  // Guards the working SettingsBlock. Held for one access, never across a device wait, and
  // never taken again by its holder.
  mutable std::mutex settingsLock;
  // Held by a job for its whole run and by the window thread's own commands, so a
  // select and the read it prepares are never separated by another command.
  std::mutex deviceLock;
};

}  // namespace brennic
