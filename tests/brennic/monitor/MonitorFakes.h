#pragma once
// What the monitor's window works with, for its tests and its fuzz target: a simulated mouse
// behind a bridge, and a program starter that only records.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "brennic/actions/ProgramStarter.h"
#include "brennic/device/DeviceBridge.h"
#include "sim/FiveProfileMouse.h"

namespace brennic_test {

class FakeBridge final : public brennic::DeviceBridge {
public:
  void OpenDevMonitor(std::uintptr_t window, std::uint32_t, std::uint32_t) override { monitorWindow = window; }
  void CloseDevMonitor() override { monitorWindow = 0; }
  bool OpenFeatureDevice() override {
    ++opens;
    return present;
  }
  void CloseFeatureDevice() override { ++closes; }
  std::string DeniedNode() override { return denied; }
  bool SetFeature(std::span<const std::uint8_t> report) override {
    std::lock_guard lock(mutex);
    return present && mouse.SetFeature(report);
  }
  bool GetFeature(std::span<std::uint8_t> report) override {
    std::lock_guard lock(mutex);
    return present && mouse.GetFeature(report);
  }
  // A copy of the mouse's state, taken while no device job talks to it.
  sim::FiveProfileState MouseState() {
    std::lock_guard lock(mutex);
    return mouse.State();
  }

  std::atomic<bool> present{true};
  std::string denied;  // the node the user may not open, as the bridge reports it
  std::uintptr_t monitorWindow = 0;
  int opens = 0;
  int closes = 0;
  std::mutex mutex;
  sim::FiveProfileMouse mouse;
};

class RecordingStarter final : public brennic::ProgramStarter {
public:
  bool Open(const std::filesystem::path& path) override {
    opened.push_back(path);
    return true;
  }
  std::vector<std::filesystem::path> opened;
};

}  // namespace brennic_test
