#include "brennic/ctl/BrennicCtl.h"

#include "BuildVersion.h"
#include "brennic/DeviceJobs.h"
#include "brennic/HidLinkLibrary.h"
#include "brennic/MonitorMessages.h"
#include "brennic/SettingsBlock.h"
#include "brennic/SharedSettings.h"
#include "platform/sys/NamedObject.h"
#include "platform/sys/Text.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/WindowQuery.h"
#include "platform/ui/Wnd.h"
#include "platform/x11/X11Backend.h"

#include <memory>
#include <optional>

namespace brennic {
namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: brennicctl profile N     switch the five-profile mouse to profile N (1..5)\n"
    "       brennicctl --help | --version\n"
    "While the monitor (brennic) runs, the change goes through it; otherwise through\n"
    "libhidlink.so beside this program.\n";

// The settings mutex, held for the whole change; none after saying why.
std::unique_ptr<sys::NamedMutex> HoldSettingsMutex(std::ostream& err) {
  std::string error;
  bool existed = false;
  auto mutex = sys::NamedMutex::Create(kSettingsMutexName, &existed, &error);
  if (!mutex) {
    err << "brennicctl: settings mutex: " << error << '\n';
    return nullptr;
  }
  if (mutex->Wait(SharedSettings::kMutexWait) == sys::NamedMutex::WaitResult::kTimeout) {
    err << "brennicctl: busy: another program holds the settings\n";
    return nullptr;
  }
  return mutex;
}

// As the configuration tool does it: the block's current profile and its change flag, then
// 1224 to the monitor, which copies the block and writes what is flagged.
int ThroughMonitor(HWND monitor, int profile, std::ostream& out, std::ostream& err) {
  auto mutex = HoldSettingsMutex(err);
  if (!mutex) return kFailed;
  std::string error;
  bool existed = false;
  auto mapping = sys::SharedMapping::Create(kSharedSettingsName, sizeof(SettingsBlock), &existed, &error);
  SettingsBlock block;
  const std::span<std::uint8_t> bytes{reinterpret_cast<std::uint8_t*>(&block), sizeof block};
  if (!mapping || !mapping->Read(bytes)) {
    (void)mutex->Release();
    err << "brennicctl: shared settings: " << (error.empty() ? "cannot be read" : error) << '\n';
    return kFailed;
  }
  block.currentProfile = profile;
  block.currentProfileChanged = 1;
  const bool written = mapping->Write(bytes);
  (void)mutex->Release();
  if (!written) {
    err << "brennicctl: shared settings cannot be written\n";
    return kFailed;
  }
  if (!::PostMessage(monitor, UM_APPLY_ALL_SETTING, 0, 0)) {
    err << "brennicctl: the monitor cannot be reached\n";
    return kFailed;
  }
  out << "profile " << profile + 1 << ": sent to the monitor\n";
  return kOk;
}

// What the set-profile job tells its host; only a failed exchange matters here.
class QuietHost final : public DeviceJobHost {
public:
  bool failed = false;

private:
  void FirmwareVersionRead(int) override {}
  void SettingsRead() override {}
  void ShowProfile() override {}
  void ApplyDone() override {}
  void JobFailed() override { failed = true; }
};

int ThroughBridge(int profile, std::ostream& out, std::ostream& err) {
  auto mutex = HoldSettingsMutex(err);
  if (!mutex) return kFailed;
  HidLinkLibrary bridge;
  if (!bridge.Load(HidLinkLibrary::ProgramDirectory())) {
    (void)mutex->Release();
    err << "brennicctl: " << bridge.Error() << '\n';
    return kFailed;
  }
  int status = kOk;
  if (!bridge.OpenFeatureDevice()) {
    err << "brennicctl: the five-profile mouse is not there\n";
    status = kFailed;
  } else {
    MonitorState state;
    state.deviceState = kDeviceConnected;
    auto block = std::make_unique<SettingsBlock>();
    block->currentProfile = profile;
    QuietHost host;
    DeviceJobs jobs(bridge, sys::RealClock(), state, *block, host);
    {
      std::lock_guard device(state.deviceLock);
      jobs.SetProfile();
    }
    bridge.CloseFeatureDevice();
    if (host.failed) {
      err << "brennicctl: the mouse did not take the profile\n";
      status = kFailed;
    } else {
      out << "profile " << profile + 1 << ": set\n";
    }
  }
  bridge.Unload();
  (void)mutex->Release();
  return status;
}

}  // namespace

int RunBrennicCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << kUsageText;
      return kOk;
    }
    if (arg == "--version") {
      out << "brennicctl " << build_info::kVersion << '\n';
      return kOk;
    }
  }
  if (args.empty()) {
    err << kUsageText;
    return kUsage;
  }
  if (args[0] != "profile") {
    err << "brennicctl: unknown command '" << args[0] << "'\n" << kUsageText;
    return kUsage;
  }
  const std::optional<int> number =
      args.size() == 2 ? sys::ParseNumber<int>(args[1], sys::NumberBase::kDecimal, 1, kProfileCount) : std::nullopt;
  if (!number) {
    err << "brennicctl: profile takes one number, 1.." << kProfileCount << '\n';
    return kUsage;
  }
  const int profile = *number - 1;
  // The monitor lives on the user's display; without one it is not running.
  if (auto backend = x11::X11Backend::Open()) {
    ui::Desktop desktop(std::move(backend));
    if (HWND monitor = ::FindWindow(nullptr, kMonitorWindowTitle)) return ThroughMonitor(monitor, profile, out, err);
  }
  return ThroughBridge(profile, out, err);
}

}  // namespace brennic
