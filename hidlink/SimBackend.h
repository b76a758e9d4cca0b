#pragma once
// The simulated five-profile mouse behind the bridge. The model's state file is saved after
// every exchange and every control command that changes it; the control FIFO beside it is read
// by the monitor thread, which turns plugging and events into notices.

#include "hidlink/Backend.h"
#include "sim/FiveProfileControl.h"
#include "sim/FiveProfileMouse.h"

#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace hidlink {

class SimBackend final : public Backend {
public:
  // `statePath` empty: the mouse lives in memory only and has no control channel. A missing
  // file is created with the factory state; an invalid one is left alone (diagnostic line),
  // and the mouse runs from the factory state without saving.
  explicit SimBackend(std::string statePath);
  ~SimBackend() override;

  [[nodiscard]] bool StartMonitor(NoticeSink sink) override;
  void StopMonitor() override;
  [[nodiscard]] bool OpenDevice() override;
  void CloseDevice() override;
  [[nodiscard]] bool SetFeature(std::span<const std::uint8_t> report) override;
  [[nodiscard]] bool GetFeature(std::span<std::uint8_t> report) override;

private:
  void MonitorLoop();
  void SaveLocked();

  std::mutex mutex_;  // guards the mouse, open_ and the state file
  sim::FiveProfileMouse mouse_;
  const std::string statePath_;
  bool persist_ = false;
  bool open_ = false;

  std::optional<sim::ControlReader> control_;
  int stopFd_ = -1;
  std::thread thread_;
  NoticeSink sink_;
};

}  // namespace hidlink
