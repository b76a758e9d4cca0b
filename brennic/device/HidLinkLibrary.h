#pragma once
// The bridge library libhidlink.so, loaded from the program's own directory and bound by
// name. When the library or one of its functions is missing the monitor says so in one line
// and runs without the mouse: every call then does nothing and every exchange fails.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "brennic/device/DeviceBridge.h"
#include "hidlink/hidlink.h"

namespace brennic {

inline constexpr const char* kHidLinkFileName = "libhidlink.so";

class HidLinkLibrary final : public DeviceBridge {
public:
  HidLinkLibrary() = default;
  ~HidLinkLibrary() override;
  HidLinkLibrary(const HidLinkLibrary&) = delete;
  HidLinkLibrary& operator=(const HidLinkLibrary&) = delete;

  // The directory of the running program, where the library lies.
  static std::filesystem::path ProgramDirectory();

  // Loads `directory`/libhidlink.so and registers `poster`, through which the library posts
  // its messages to the window its monitor was opened for (the monitor's window has one; null
  // for a user that opens no monitor). False, with one diagnostic line, when the library or a
  // function is missing; nothing stays loaded.
  [[nodiscard]] bool Load(const std::filesystem::path& directory, HidLinkPoster poster = nullptr);
  void Unload();
  bool Loaded() const { return handle_ != nullptr; }
  // Why the last Load failed.
  const std::string& Error() const { return error_; }

  void OpenDevMonitor(std::uintptr_t window, std::uint32_t eventMessage, std::uint32_t presenceMessage) override;
  void CloseDevMonitor() override;
  [[nodiscard]] bool OpenFeatureDevice() override;
  void CloseFeatureDevice() override;
  // From a library that has HidLink_DeniedNode; older ones cannot tell.
  std::string DeniedNode() override;

  [[nodiscard]] bool SetFeature(std::span<const std::uint8_t> report) override;
  [[nodiscard]] bool GetFeature(std::span<std::uint8_t> report) override;

private:
  // Every bound function back to null: calls then fail harmlessly.
  void ForgetFunctions();

  void* handle_ = nullptr;
  std::string error_;
  HidLink_SetPosterFn setPoster_ = nullptr;
  Open_DevMonitorFn openDevMonitor_ = nullptr;
  Close_DevMonitorFn closeDevMonitor_ = nullptr;
  Open_FeatureDeviceFn openFeatureDevice_ = nullptr;
  Close_FeatureDeviceFn closeFeatureDevice_ = nullptr;
  SetFeatureFn setFeature_ = nullptr;
  GetFeatureFn getFeature_ = nullptr;
  HidLink_DeniedNodeFn deniedNode_ = nullptr;  // optional
};

}  // namespace brennic
