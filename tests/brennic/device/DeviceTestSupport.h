#pragma once
// The pieces a device-job test is made of: a host that counts what the jobs handed over, and
// a channel to the in-process simulated mouse that can refuse chosen reports.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <span>

#include "brennic/device/DeviceJobs.h"
#include "brennic/device/FeatureChannel.h"
#include "sim/FiveProfileMouse.h"

namespace brennic_test {

class RecordingHost final : public brennic::DeviceJobHost {
public:
  void FirmwareVersionRead(int version) override { firmwareVersion = version; }
  void SettingsRead() override { ++settingsRead; }
  void ShowProfile() override { ++profileShown; }
  void ChangesWritten() override { ++changesWritten; }
  void ApplyDone() override { ++applyDone; }
  void JobFailed() override { ++jobFailed; }

  std::atomic<int> firmwareVersion{-1};
  std::atomic<int> settingsRead{0};
  std::atomic<int> profileShown{0};
  std::atomic<int> changesWritten{0};
  std::atomic<int> applyDone{0};
  std::atomic<int> jobFailed{0};
};

class SimChannel final : public brennic::FeatureChannel {
public:
  // Returns true to make that SetFeature fail before it reaches the mouse.
  std::function<bool(std::span<const std::uint8_t>)> refuseWrite;

  bool SetFeature(std::span<const std::uint8_t> report) override {
    std::lock_guard lock(mutex_);
    if (refuseWrite && refuseWrite(report)) return false;
    return mouse.SetFeature(report);
  }
  bool GetFeature(std::span<std::uint8_t> report) override {
    std::lock_guard lock(mutex_);
    if (!report.empty()) ++asked[report[0]];
    return mouse.GetFeature(report);
  }

  sim::FiveProfileMouse mouse;
  // Reads asked for per command, answered or not (the mouse counts only those it answered).
  std::map<std::uint8_t, int> asked;

private:
  std::mutex mutex_;
};

}  // namespace brennic_test
