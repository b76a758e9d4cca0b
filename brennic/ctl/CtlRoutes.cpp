#include "brennic/ctl/CtlRoutes.h"

#include <chrono>
#include <cstring>
#include <mutex>

#include "brennic/common/MonitorMessages.h"
#include "brennic/device/DeviceJobs.h"
#include "brennic/device/HidLinkLibrary.h"
#include "brennic/settings/AppPaths.h"
#include "brennic/settings/MouseSettings.h"
#include "brennic/settings/ProfileFiles.h"
#include "brennic/settings/SettingLines.h"
#include "brennic/settings/SharedChange.h"
#include "platform/pointer/PointerSettings.h"
#include "platform/sys/ExitStatus.h"
#include "platform/sys/NamedObject.h"
#include "platform/sys/RegistryStore.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/WindowQuery.h"
#include "platform/ui/Wnd.h"

namespace brennic {

namespace {

using sys::kExitFailed;
using sys::kExitOk;
using sys::kExitUsage;

// How long a command waits for the settings mutex. Unlike the monitor, it serves no window
// meanwhile; another brennicctl holds it for a whole read of the mouse through the bridge
// (about 15 s), and waiting beats failing.
constexpr std::chrono::seconds kMutexWait{30};

// The settings mutex, held for a whole read or change; none after saying why.
std::unique_ptr<sys::NamedMutex> HoldSettingsMutex(std::ostream& err) {
  std::string error;
  bool existed = false;
  auto mutex = sys::NamedMutex::Create(kSettingsMutexName, &existed, &error);
  if (!mutex) {
    err << "brennicctl: settings mutex: " << error << '\n';
    return nullptr;
  }
  if (mutex->Wait(kMutexWait) == sys::NamedMutex::WaitResult::kTimeout) {
    err << "brennicctl: busy: another program holds the settings\n";
    return nullptr;
  }
  return mutex;
}

struct MutexHold {
  std::unique_ptr<sys::NamedMutex> mutex;
  ~MutexHold() {
    if (mutex) (void)mutex->Release();
  }
};

bool Same(const SettingsBlock& a, const SettingsBlock& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Makes `change` on `block`, then its flags: the status of Route::Apply, with `changed` false
// when the change left the block as it was.
int MakeChange(SettingsBlock& block, const Route::Change& change, bool& changed, std::ostream& err) {
  const auto before = std::make_unique<SettingsBlock>(block);
  if (auto problem = change(block)) {
    err << "brennicctl: " << *problem << '\n';
    return kExitUsage;
  }
  MarkChanges(*before, block);
  changed = !Same(*before, block);
  return kExitOk;
}

// The configuration tool's side of the shared block (brennic/settings/SharedChange.h).
class MonitorRoute final : public Route {
public:
  // The desktop stays open: the monitor's window is reached through it.
  MonitorRoute(std::unique_ptr<ui::Desktop> desktop, HWND monitor) : desktop_(std::move(desktop)), monitor_(monitor) {}

  std::unique_ptr<SettingsBlock> Read(std::ostream& err) override {
    if (!Answers(err)) return nullptr;
    auto block = std::make_unique<SettingsBlock>();
    const SharedResult read = ReadSharedBlock(*block, kMutexWait);
    if (read.outcome != SharedOutcome::kDone) {
      err << "brennicctl: " << read.problem << '\n';
      return nullptr;
    }
    return block;
  }

  int Apply(const Route::Change& change, bool& changed, std::ostream& err) override {
    changed = false;
    // A change is made to what the mouse holds, which a monitor that does not answer cannot tell.
    if (!Answers(err)) return kExitFailed;
    const SharedResult result = ChangeSharedBlock(change, kMutexWait);
    changed = result.outcome == SharedOutcome::kDone;
    switch (result.outcome) {
      case SharedOutcome::kUnchanged: return kExitOk;
      case SharedOutcome::kDone: break;
      case SharedOutcome::kRefused: err << "brennicctl: " << result.problem << '\n'; return kExitUsage;
      default: err << "brennicctl: " << result.problem << '\n'; return kExitFailed;
    }
    if (!::PostMessage(monitor_, UM_APPLY_ALL_SETTING, 0, 0)) {
      err << "brennicctl: the monitor cannot be reached\n";
      return kExitFailed;
    }
    return kExitOk;
  }
  const char* Done() const override { return "sent to the monitor"; }

private:
  // The shared block holds what the monitor confirmed, or a request (of the tool, or of an
  // earlier brennicctl) it has not taken yet: a stopped or hung monitor takes none, and the
  // block would pass a request off as what the mouse holds. True when the monitor's window
  // thread takes a message now: an empty WM_COPYDATA, which it answers and leaves alone (no
  // display record), within the window layer's wait for an answer. It has then taken the tool's
  // messages that came before.
  bool Answers(std::ostream& err) const {
    COPYDATASTRUCT probe{};
    if (::SendMessage(monitor_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&probe)) != 0) return true;
    err << "brennicctl: the monitor (" << kMonitorWindowTitle
        << ") does not answer, stopped or hung: what the mouse holds cannot be told\n";
    return false;
  }

  std::unique_ptr<ui::Desktop> desktop_;
  HWND monitor_;
};

// What a job tells its host; only a failed exchange matters here.
class QuietHost final : public DeviceJobHost {
public:
  bool failed = false;

private:
  void FirmwareVersionRead(int) override {}
  void SettingsRead() override {}
  void ShowProfile() override {}
  void ChangesWritten() override {}  // the change saves the monitor's files itself
  void ApplyDone() override {}
  void JobFailed() override { failed = true; }
};

// The pointer settings are not applied without the monitor: its next start applies them.
class UnappliedPointer final : public pointer::PointerDevice {
  void ApplyMotion(int, const pointer::MouseAcceleration&) override {}
  void ApplyButtonsSwapped(bool) override {}
  void SettingChanged(pointer::PointerSetting) override {}
};

// The monitor's own jobs and files, under the settings mutex, so that a monitor or a second
// brennicctl starting meanwhile waits rather than write the mouse or the files at once.
class BridgeRoute final : public Route {
public:
  std::unique_ptr<SettingsBlock> Read(std::ostream& err) override {
    MutexHold hold{HoldSettingsMutex(err)};
    if (!hold.mutex) return nullptr;
    auto block = std::make_unique<SettingsBlock>();
    if (Session(err, [&](Parts& parts) { return ReadInto(parts, *block, err); }) != kExitOk) return nullptr;
    return block;
  }

  int Apply(const Route::Change& change, bool& changed, std::ostream& err) override {
    changed = false;
    MutexHold hold{HoldSettingsMutex(err)};
    if (!hold.mutex) return kExitFailed;
    return Session(err, [&](Parts& parts) {
      auto block = std::make_unique<SettingsBlock>();
      if (int status = ReadInto(parts, *block, err)) return status;
      if (int status = MakeChange(*block, change, changed, err)) return status;
      if (!changed) return kExitOk;
      if (int status = Run(parts, *block, err, [](DeviceJobs& jobs) { (void)jobs.WriteChanged(); })) return status;
      if (!parts.files.SaveAllSettings(*block)) {
        err << "brennicctl: the mouse holds the change, but the monitor's files could not all be written\n";
        return kExitFailed;
      }
      return kExitOk;
    });
  }
  const char* Done() const override { return "written"; }

private:
  // The monitor's files and the mouse, for one read or change.
  struct Parts {
    ProfileFiles& files;
    HidLinkLibrary& bridge;
  };

  int Session(std::ostream& err, const std::function<int(Parts&)>& work) {
    std::string problem;
    const std::filesystem::path programDir = HidLinkLibrary::ProgramDirectory();
    const std::optional<AppPaths> paths = ResolveAppPaths(programDir, &problem);
    if (!paths) {
      err << "brennicctl: " << problem << '\n';
      return kExitFailed;
    }
    sys::RegistryStore registry(sys::RegistryStore::DefaultPath());
    UnappliedPointer device;
    pointer::PointerSettings pointer(registry, device);
    MouseSettings mouse(registry, pointer, {});
    ProfileFiles files(paths->dataDir, mouse);
    HidLinkLibrary bridge;
    if (!bridge.Load(programDir)) {
      err << "brennicctl: " << bridge.Error() << '\n';
      return kExitFailed;
    }
    if (!bridge.OpenFeatureDevice()) {
      err << "brennicctl: the five-profile mouse is not there\n";
      return kExitFailed;
    }
    Parts parts{files, bridge};
    const int status = work(parts);
    bridge.CloseFeatureDevice();
    return status;
  }

  // The monitor's files, then over them what the mouse holds, as the monitor starts.
  int ReadInto(Parts& parts, SettingsBlock& block, std::ostream& err) {
    ResetSettings(block);
    parts.files.LoadAllSettings(block);
    bool read = false;
    if (int status = Run(parts, block, err, [&](DeviceJobs& jobs) { read = jobs.ReadAll(); })) return status;
    if (!read) {
      err << "brennicctl: the mouse could not be read\n";
      return kExitFailed;
    }
    return kExitOk;
  }

  int Run(Parts& parts, SettingsBlock& block, std::ostream& err, const std::function<void(DeviceJobs&)>& job) {
    MonitorState state;
    state.deviceState = kDeviceConnected;
    QuietHost host;
    DeviceJobs jobs(parts.bridge, sys::RealClock(), state, block, host);
    {
      std::lock_guard device(state.deviceLock);
      job(jobs);
    }
    if (host.failed) {
      err << "brennicctl: an exchange with the mouse failed\n";
      return kExitFailed;
    }
    return kExitOk;
  }
};

}  // namespace

std::unique_ptr<Route> FindRoute() {
  // The monitor lives on the user's display; without one it is not running.
  if (auto backend = ui::OpenBackend(/*headless=*/false)) {
    auto desktop = std::make_unique<ui::Desktop>(std::move(backend));
    if (HWND monitor = ::FindWindow(nullptr, kMonitorWindowTitle)) {
      return std::make_unique<MonitorRoute>(std::move(desktop), monitor);
    }
  }
  return std::make_unique<BridgeRoute>();
}

}  // namespace brennic
