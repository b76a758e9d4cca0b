#pragma once
// The device jobs: reading every profile from the mouse, writing back what the
// configuration tool changed, setting the current profile, and the sensor firmware download.
// They run one at a time on DeviceJobThread; every exchange goes through a FeatureChannel,
// every wait through the clock, and each wait returns early at its next 100 ms step when the
// abort flag is set (the mouse was removed or the monitor is closing).

#include <cstddef>
#include <cstdint>
#include <span>

#include "brennic/common/MonitorState.h"
#include "brennic/device/FeatureChannel.h"
#include "brennic/device/SensorFirmware.h"
#include "brennic/settings/SettingsBlock.h"
#include "platform/sys/Clock.h"

namespace brennic {

struct JobStep;  // one row of a job's table (DeviceJobs.cpp)

// Thread message to DeviceJobThread: wParam = job, lParam = its argument.
inline constexpr unsigned kDeviceJobMessage = 1649;  // UM_DEVICE_JOB

enum DeviceJob : std::uintptr_t {
  JOB_WRITE_CHANGED = 1,  // lParam 1: also download the sensor firmware
  JOB_READ_ALL = 2,
  JOB_SET_PROFILE = 3,
  JOB_NONE = 4,
};

// What a job hands to the monitor window's side. Called on the job thread with no lock held;
// each function takes the settings lock itself where it touches the working block.
class DeviceJobHost {
public:
  virtual ~DeviceJobHost() = default;
  // The mouse reported its firmware version: config.ini, Setting/FWVersion.
  virtual void FirmwareVersionRead(int version) = 0;
  // A full read is complete: save all settings, copy them to the shared block and tell the
  // configuration tool (1254).
  virtual void SettingsRead() = 0;
  // Show the current profile on the on-screen display (1324, wParam 40).
  virtual void ShowProfile() = 0;
  // A write job's changes are all stored on the mouse (every report sent and taken, nothing
  // aborted): save all settings as after a full read, so that a restart starts from what the
  // mouse now holds rather than from the files as they were. Before ApplyDone.
  virtual void ChangesWritten() = 0;
  // A write job has ended: the configuration tool may enable its buttons again (1256).
  virtual void ApplyDone() = 0;
  // An exchange of the running job failed: the mouse may be gone before its removal is
  // noticed, so nothing held down for it may stay down. Once per job, at the first failure.
  virtual void JobFailed() = 0;
};

class DeviceJobs {
public:
  DeviceJobs(FeatureChannel& channel, sys::Clock& clock, MonitorState& state, SettingsBlock& settings,
             DeviceJobHost& host, FirmwareSource firmware = SensorFirmwareOfThisRun());

  // One job as the job thread runs it: dropped unless the mouse is connected and the monitor
  // is not closing; otherwise with the busy flag set, the abort flag cleared and the device
  // to itself.
  void Run(std::uintptr_t job, std::intptr_t argument);

  // The steps of the jobs, public so each can be checked alone. They expect the device lock
  // to be held (Run holds it). The full read and the change write are tables of steps
  // (DeviceJobs.cpp), each a select, a command and what its answer does, or the report a
  // change asks for, with the waits the mouse needs.
  [[nodiscard]] bool ReadAll();  // true when the read completed and was stored
  bool WriteChanged();           // true when every flagged change was sent and stored
  void SetProfile();
  [[nodiscard]] bool DownloadFirmware();

  // Polls the status until the mouse is done: waits `firstMs` before the first poll, then
  // 1000, 1500 and 2000 ms; up to 10 polls while the mouse answers busy. False on any other
  // answer, on a failed poll, or when aborted.
  [[nodiscard]] bool WaitDeviceReady(int firstMs);
  // Waits ms / 100 steps of 100 ms, ending at the first step that finds the abort flag set.
  void AbortableWait(int ms);

  // The window thread's own commands. Each waits for the device lock, so it never lands in
  // the middle of a job.
  // Identity at start (before any job): firmware version and mouse type.
  bool ReadIdentity();
  // Host state 0 at shut-down: stops a running job at its next check and drops queued ones,
  // then sends the command once the device is free.
  bool SendHostStateAtShutdown();

private:
  struct Unit {
    int profile = -1;  // -1: a step done once
    int button = -1;   // -1: a step done once or per profile
  };
  enum class Outcome {
    kDone,     // every step ran (or an abort came between the profiles' macros: what was read stands)
    kAborted,  // the abort flag ended the job at a step's gap
    kFailed,   // a step that must have its answer had none after its attempts
  };
  // Runs a job's table in order: the one place of the jobs' gap waits and abort checks.
  Outcome RunSteps(std::span<const JobStep> steps);
  // One unit of a step: its attempts, their gaps, and the gap after it.
  Outcome RunUnit(const JobStep& step, Unit unit);
  // A read: the page selected first, the command, and the answer stored; false without one.
  bool ReadUnit(const JobStep& step, Unit unit);
  // A write: the report the block asks for, sent, and the mouse's status polled; false when the
  // block flags nothing for `unit`.
  bool WriteUnit(const JobStep& step, Unit unit);

  bool Write(std::span<const std::uint8_t> report);
  bool WriteStep(std::span<const std::uint8_t> report, int firstMs);
  bool Select(int profile, std::uint8_t selector);
  bool Read(std::uint8_t command, std::span<std::uint8_t> out);
  bool Aborted() const { return state_.jobAbort.load(); }
  // Tells the host of the job's first failed exchange.
  bool Checked(bool exchanged);
  bool ReadIdentityLocked();
  bool SendHostState(std::uint8_t flag);

  FeatureChannel& channel_;
  sys::Clock& clock_;
  MonitorState& state_;
  SettingsBlock& settings_;
  DeviceJobHost& host_;
  FirmwareSource firmware_;
  bool failed_ = false;    // the running job has had a failed exchange
  bool unstored_ = false;  // a report of the running change write was not stored
};

}  // namespace brennic
