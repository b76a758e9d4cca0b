#pragma once
// DeviceJobThread: runs one device job per UM_DEVICE_JOB (1649) message, in the order they
// were posted, until WM_QUIT.

#include "brennic/common/WorkerThread.h"
#include "brennic/device/DeviceJobs.h"

namespace brennic {

// Where jobs are queued for the job thread.
class DeviceJobQueue {
public:
  virtual ~DeviceJobQueue() = default;
  // False when the job thread does not run.
  [[nodiscard]] virtual bool PostJob(DeviceJob job, std::intptr_t argument = 0) const = 0;
};

class DeviceJobThread final : public DeviceJobQueue {
public:
  explicit DeviceJobThread(DeviceJobs& jobs) : jobs_(jobs) {}

  [[nodiscard]] bool Start();
  [[nodiscard]] bool PostJob(DeviceJob job, std::intptr_t argument = 0) const override;
  // Ends the thread after the jobs already queued. Set the abort flag first to cut a
  // running job short.
  void Quit() { thread_.Quit(); }
  DWORD ThreadId() const { return thread_.ThreadId(); }

private:
  DeviceJobs& jobs_;
  WorkerThread thread_;
};

}  // namespace brennic
