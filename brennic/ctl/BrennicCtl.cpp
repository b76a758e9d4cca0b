#include "brennic/ctl/BrennicCtl.h"

#include "BuildVersion.h"
#include "brennic/common/MonitorMessages.h"
#include "brennic/device/DeviceJobs.h"
#include "brennic/device/HidLinkLibrary.h"
#include "brennic/settings/ProfileFiles.h"
#include "brennic/settings/SettingsBlock.h"
#include "brennic/settings/SharedSettings.h"
#include "platform/hid/DeviceDoctor.h"
#include "platform/hid/HidrawBackend.h"
#include "platform/sys/ExitStatus.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/NamedObject.h"
#include "platform/sys/Text.h"
#include "platform/sys/Utf8.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/WindowQuery.h"
#include "platform/ui/Wnd.h"
#include "wire/FiveProfileIdentity.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

namespace brennic {
namespace {

using sys::kExitDiffers;
using sys::kExitFailed;
using sys::kExitOk;
using sys::kExitUsage;

// The name diff takes for what the mouse holds now.
constexpr const char* kDeviceSource = "device";

constexpr const char* kUsageText =
    "usage: brennicctl COMMAND\n"
    "       brennicctl --help | --version\n"
    "  profile N              switch the five-profile mouse to profile N (1..5)\n"
    "  show [PROFILE] [--json]\n"
    "                         its settings: per profile the buttons, CPI levels, report\n"
    "                         rate and light, and the current profile\n"
    "  export DIR             its five profiles as the monitor's profile files\n"
    "                         (DIR/config/Default0.gmp .. Default4.gmp)\n"
    "  import DIR             the five profile files of DIR to the mouse\n"
    "  diff A B               the profile keys that differ; A and B are folders or 'device'\n"
    "                         (status 0 the same, 1 different, 2 trouble)\n"
    "  doctor                 the maker's device nodes, access, the udev rule, and the node\n"
    "                         the bridge library would take: for a bug report\n"
    "While the monitor (brennic) runs, the mouse is read and changed through it; otherwise\n"
    "through libhidlink.so beside this program.\n";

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

std::span<std::uint8_t> BytesOf(SettingsBlock& block) {
  return {reinterpret_cast<std::uint8_t*>(&block), sizeof block};
}

// The mouse as the command reaches it: through the running monitor, or the bridge alone.
class Route {
public:
  virtual ~Route() = default;
  // What the mouse holds; none after saying why.
  virtual std::unique_ptr<SettingsBlock> Read(std::ostream& err) = 0;
  // Writes what `block` flags as changed (current profile, performance, buttons, report).
  virtual int Apply(SettingsBlock& block, std::ostream& err) = 0;
  // The block a change starts from: what Apply sends beside the change must be there.
  virtual std::unique_ptr<SettingsBlock> Base(std::ostream& err) = 0;
  virtual const char* Done() const = 0;
};

// As the configuration tool does it: the shared block under the settings mutex, then 1224 to
// the monitor, which copies the block and writes what is flagged with its own jobs.
class MonitorRoute final : public Route {
public:
  // The desktop stays open: the monitor's window is reached through it.
  MonitorRoute(std::unique_ptr<ui::Desktop> desktop, HWND monitor) : desktop_(std::move(desktop)), monitor_(monitor) {}

  std::unique_ptr<SettingsBlock> Read(std::ostream& err) override {
    // The shared block holds what the monitor confirmed, or a request (of the tool, or of an
    // earlier brennicctl) it has not taken yet: a stopped or hung monitor takes none, and the
    // block would pass a request off as what the mouse holds.
    if (!Answers()) {
      err << "brennicctl: the monitor (" << kMonitorWindowTitle
          << ") does not answer, stopped or hung: what the mouse holds cannot be told\n";
      return nullptr;
    }
    MutexHold hold{HoldSettingsMutex(err)};
    if (!hold.mutex) return nullptr;
    auto block = std::make_unique<SettingsBlock>();
    auto mapping = Mapping(err);
    if (!mapping || !mapping->Read(BytesOf(*block))) {
      err << "brennicctl: the shared settings cannot be read\n";
      return nullptr;
    }
    SanitizeSharedBlock(*block, 0);
    return block;
  }

  int Apply(SettingsBlock& block, std::ostream& err) override {
    {
      MutexHold hold{HoldSettingsMutex(err)};
      if (!hold.mutex) return kExitFailed;
      auto mapping = Mapping(err);
      if (!mapping || !mapping->Write(BytesOf(block))) {
        err << "brennicctl: the shared settings cannot be written\n";
        return kExitFailed;
      }
    }
    if (!::PostMessage(monitor_, UM_APPLY_ALL_SETTING, 0, 0)) {
      err << "brennicctl: the monitor cannot be reached\n";
      return kExitFailed;
    }
    return kExitOk;
  }
  // The monitor takes the whole block: every profile must stay as it is.
  std::unique_ptr<SettingsBlock> Base(std::ostream& err) override { return Read(err); }
  const char* Done() const override { return "sent to the monitor"; }

private:
  // True when the monitor's window thread takes a message now: an empty WM_COPYDATA, which it
  // answers and leaves alone (no display record), within the window layer's wait for an answer.
  // It has then taken the tool's messages that came before.
  bool Answers() const {
    COPYDATASTRUCT probe{};
    return ::SendMessage(monitor_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&probe)) != 0;
  }

  static std::unique_ptr<sys::SharedMapping> Mapping(std::ostream& err) {
    std::string error;
    bool existed = false;
    auto mapping = sys::SharedMapping::Create(kSharedSettingsName, sizeof(SettingsBlock), &existed, &error);
    if (!mapping) err << "brennicctl: shared settings: " << error << '\n';
    return mapping;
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
  void ChangesWritten() override {}  // no monitor runs: its files are read again with the mouse at its start
  void ApplyDone() override {}
  void JobFailed() override { failed = true; }
};

// The monitor's own jobs over libhidlink.so, under the settings mutex, so that a monitor or
// a second brennicctl starting meanwhile waits rather than write the mouse at once.
class BridgeRoute final : public Route {
public:
  std::unique_ptr<SettingsBlock> Read(std::ostream& err) override {
    auto block = std::make_unique<SettingsBlock>();
    ResetSettings(*block);
    // What the mouse does not keep (names, pointer settings) reads as a new profile's.
    for (int p = 0; p < kProfileCount; ++p) NewProfile(block->profiles[p], p);
    block->currentProfile = 0;
    bool read = false;
    if (Run(*block, err, [&](DeviceJobs& jobs) { read = jobs.ReadAll(); }) != kExitOk) return nullptr;
    if (!read) {
      err << "brennicctl: the mouse could not be read\n";
      return nullptr;
    }
    return block;
  }
  int Apply(SettingsBlock& block, std::ostream& err) override {
    return Run(block, err, [](DeviceJobs& jobs) { jobs.WriteChanged(); });
  }
  // Only what is flagged goes out, so nothing needs reading first.
  std::unique_ptr<SettingsBlock> Base(std::ostream&) override { return std::make_unique<SettingsBlock>(); }
  const char* Done() const override { return "written"; }

private:
  int Run(SettingsBlock& block, std::ostream& err, const std::function<void(DeviceJobs&)>& job) {
    MutexHold hold{HoldSettingsMutex(err)};
    if (!hold.mutex) return kExitFailed;
    HidLinkLibrary bridge;
    if (!bridge.Load(HidLinkLibrary::ProgramDirectory())) {
      err << "brennicctl: " << bridge.Error() << '\n';
      return kExitFailed;
    }
    if (!bridge.OpenFeatureDevice()) {
      err << "brennicctl: the five-profile mouse is not there\n";
      return kExitFailed;
    }
    MonitorState state;
    state.deviceState = kDeviceConnected;
    QuietHost host;
    DeviceJobs jobs(bridge, sys::RealClock(), state, block, host);
    {
      std::lock_guard device(state.deviceLock);
      job(jobs);
    }
    bridge.CloseFeatureDevice();
    if (host.failed) {
      err << "brennicctl: an exchange with the mouse failed\n";
      return kExitFailed;
    }
    return kExitOk;
  }
};

// The monitor lives on the user's display; without one it is not running.
std::unique_ptr<Route> FindRoute() {
  if (auto backend = ui::OpenBackend(/*headless=*/false)) {
    auto desktop = std::make_unique<ui::Desktop>(std::move(backend));
    if (HWND monitor = ::FindWindow(nullptr, kMonitorWindowTitle)) {
      return std::make_unique<MonitorRoute>(std::move(desktop), monitor);
    }
  }
  return std::make_unique<BridgeRoute>();
}

std::filesystem::path ProfileFile(const std::filesystem::path& dir, int index) {
  return dir / "config" / ("Default" + std::to_string(index) + ".gmp");
}

// Tells each of `problems` of `file`; true when there were none.
bool Passes(const std::filesystem::path& file, const std::vector<std::string>& problems, std::ostream& err) {
  for (const std::string& problem : problems) err << "brennicctl: " << file.string() << ": " << problem << '\n';
  return problems.empty();
}

// The five profile files of `dir`, checked whole: a file missing, unreadable, without its
// section, with a damaged button entry or a value out of its field's range refuses the import,
// and so does a config.ini beside them with a current profile out of range. None after saying
// why.
std::optional<std::array<ProfileRecord, kProfileCount>> LoadProfiles(const std::filesystem::path& dir,
                                                                     std::ostream& err) {
  auto profiles = std::make_optional<std::array<ProfileRecord, kProfileCount>>();
  const sys::IniFile config = sys::IniFile::Load(dir / "config.ini");
  if (!Passes(dir / "config.ini", CheckConfigFile(config), err)) return std::nullopt;
  bool valuesPass = true;
  for (int i = 0; i < kProfileCount; ++i) {
    const std::filesystem::path path = ProfileFile(dir, i);
    const sys::IniFile file = sys::IniFile::Load(path);
    if (!file.Opened()) {
      err << "brennicctl: " << (file.Problem().empty() ? path.string() + ": no such file" : file.Problem()) << '\n';
      return std::nullopt;
    }
    if (!file.Get(kSettingSection, "ProFileName")) {
      err << "brennicctl: " << path.string() << ": not a profile file (no ProFileName in [Setting])\n";
      return std::nullopt;
    }
    for (int b = 0; b < kButtonCount; ++b) {
      ButtonRecord record;
      const std::string key = "MacroKeyInfo" + std::to_string(b);
      if (!file.GetStruct(kSettingSection, key, {reinterpret_cast<std::uint8_t*>(&record), sizeof record})) {
        err << "brennicctl: " << path.string() << ": " << key << " is missing or damaged\n";
        return std::nullopt;
      }
    }
    // Every bad value of every file is told before the import is refused.
    valuesPass = Passes(path, CheckProfileFile(file), err) && valuesPass;
    LoadProfile(file, (*profiles)[static_cast<std::size_t>(i)]);
    // The monitor writes the indicators under another key than it reads; a file it wrote
    // keeps them all the same.
    for (int l = 0; l < kLevelCount - 1; ++l) {
      const std::string written = "dpiIndicator" + std::to_string(l);
      if (!file.Get(kSettingSection, "dpibyDpiIndicator" + std::to_string(l))) {
        if (auto value = file.Get(kSettingSection, written)) {
          (*profiles)[static_cast<std::size_t>(i)].dpiIndicator[l] =
              static_cast<std::uint8_t>(file.GetInt(kSettingSection, written, 255));
        }
      }
    }
  }
  if (!valuesPass) return std::nullopt;
  return profiles;
}

// A profile's keys as its file holds them, "KEY=VALUE" in file order.
std::vector<std::string> ProfileLines(const ProfileRecord& profile) {
  sys::IniFile file = sys::IniFile::Parse("");
  StoreProfile(profile, file);
  std::vector<std::string> lines;
  std::istringstream text(file.Text());
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.front() != '[') lines.push_back(line);
  }
  return lines;
}

std::string ButtonText(const ButtonRecord& b) {
  std::string text = "type " + std::to_string(b.type);
  if (b.type == kFunctionMacro) {
    text += ", macro \"" + sys::EscapeControls(FieldText(b.name)) + "\", " + std::to_string(b.eventCount) + " events";
  } else if (b.type == kFunctionKey && b.eventCount > 0) {
    text += ", key " + std::to_string(b.events[0].key) + " modifiers " + std::to_string(b.events[0].state);
  } else if (b.type == kFunctionRunProgram) {
    text += ", runs " + sys::EscapeControls(FieldText(b.program));
  }
  return text;
}

using Json = nlohmann::ordered_json;

Json ProfileJson(const ProfileRecord& p, int index) {
  Json profile;
  profile["profile"] = index + 1;
  profile["name"] = FieldText(p.ProFileName);
  profile["cpiLevels"] = Json::array();
  for (int l = 0; l < kLevelCount - 1; ++l) {
    profile["cpiLevels"].push_back({{"level", l + 1}, {"x", p.CpiLevel_X[l]}, {"y", p.CpiLevel_Y[l]},
                                    {"on", p.dpiStepFlag[l] != 0}});
  }
  profile["cpiStep"] = p.CpiStep;
  profile["pollingRate"] = p.PollingRate;
  profile["lightIntensity"] = p.LightIntensity;
  profile["breathSpeed"] = p.BreathSpeed;
  profile["buttons"] = Json::array();
  for (int b = 0; b < kButtonCount; ++b) {
    const ButtonRecord& r = p.buttons[b];
    Json button{{"button", b + 1}, {"type", r.type}};
    if (r.type == kFunctionMacro) {
      button["macro"] = FieldText(r.name);
      button["events"] = r.eventCount;
      button["repeat"] = r.repeatCount;
    } else if (r.type == kFunctionKey && r.eventCount > 0) {
      button["key"] = r.events[0].key;
      button["modifiers"] = r.events[0].state;
    } else if (r.type == kFunctionRunProgram) {
      button["program"] = FieldText(r.program);
    }
    profile["buttons"].push_back(button);
  }
  return profile;
}

std::string ShowJson(const SettingsBlock& block, std::optional<int> only) {
  Json doc;
  doc["format"] = "brennicctl-settings";
  doc["version"] = kBrennicJsonVersion;
  doc["currentProfile"] = block.currentProfile + 1;
  doc["profiles"] = Json::array();
  for (int p = 0; p < kProfileCount; ++p) {
    if (!only || *only == p) doc["profiles"].push_back(ProfileJson(block.profiles[p], p));
  }
  return doc.dump(2) + '\n';
}

std::string ShowText(const SettingsBlock& block, std::optional<int> only) {
  std::ostringstream text;
  text << "current profile " << block.currentProfile + 1 << '\n';
  for (int p = 0; p < kProfileCount; ++p) {
    if (only && *only != p) continue;
    const ProfileRecord& r = block.profiles[p];
    // Names come from other programs (the shared block, profile files): shown, never obeyed.
    text << "profile " << p + 1 << " \"" << sys::EscapeControls(FieldText(r.ProFileName)) << "\"\n";
    text << "  cpi levels";
    for (int l = 0; l < kLevelCount - 1; ++l) {
      text << ' ' << r.CpiLevel_X[l] << (r.dpiStepFlag[l] ? "" : "(off)") << (r.CpiStep == l ? "*" : "");
    }
    text << "\n  polling rate " << r.PollingRate << ", light intensity " << r.LightIntensity << ", breath speed "
         << r.BreathSpeed << '\n';
    for (int b = 0; b < kButtonCount; ++b) text << "  button " << b + 1 << ": " << ButtonText(r.buttons[b]) << '\n';
  }
  return text.str();
}

// A folder's profiles or ("device") the mouse's, as the lines diff compares.
std::optional<std::array<std::vector<std::string>, kProfileCount>> DiffSide(const std::string& source, Route* route,
                                                                            std::ostream& err) {
  std::array<std::vector<std::string>, kProfileCount> lines;
  if (source == kDeviceSource) {
    const auto block = route->Read(err);
    if (!block) return std::nullopt;
    for (int p = 0; p < kProfileCount; ++p) lines[static_cast<std::size_t>(p)] = ProfileLines(block->profiles[p]);
  } else {
    const auto profiles = LoadProfiles(source, err);
    if (!profiles) return std::nullopt;
    for (int p = 0; p < kProfileCount; ++p) lines[static_cast<std::size_t>(p)] = ProfileLines((*profiles)[p]);
  }
  return lines;
}

// `route` is there when a side is the device.
int Diff(const std::string& a, const std::string& b, Route* route, std::ostream& out, std::ostream& err) {
  const auto left = DiffSide(a, route, err);
  const auto right = left ? DiffSide(b, route, err) : std::nullopt;
  if (!right) return kExitUsage;
  bool same = true;
  for (int p = 0; p < kProfileCount; ++p) {
    const auto& l = (*left)[static_cast<std::size_t>(p)];
    const auto& r = (*right)[static_cast<std::size_t>(p)];
    // Both sides hold the same keys in the same order: StoreProfile wrote them.
    for (std::size_t i = 0; i < l.size() && i < r.size(); ++i) {
      if (l[i] == r[i]) continue;
      same = false;
      out << "- profile " << p + 1 << ' ' << l[i] << "\n+ profile " << p + 1 << ' ' << r[i] << '\n';
    }
  }
  return same ? kExitOk : kExitDiffers;
}

int Export(Route& route, const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  const auto block = route.Read(err);
  if (!block) return kExitFailed;
  std::error_code ec;
  std::filesystem::create_directories(dir / "config", ec);
  for (int p = 0; p < kProfileCount; ++p) {
    sys::IniFile file = sys::IniFile::Load(ProfileFile(dir, p));
    StoreProfile(block->profiles[p], file);
    std::string problem;
    if (!file.Save(&problem)) {
      err << "brennicctl: " << problem << '\n';
      return kExitFailed;
    }
  }
  std::string problem;
  if (!sys::WriteProfileInt(dir / "config.ini", kSettingSection, "CurrentProfile", block->currentProfile, &problem)) {
    err << "brennicctl: " << problem << '\n';
    return kExitFailed;
  }
  out << "exported to " << dir.string() << '\n';
  return kExitOk;
}

int Import(Route& route, const std::array<ProfileRecord, kProfileCount>& profiles, std::ostream& out,
           std::ostream& err) {
  auto block = route.Read(err);
  if (!block) return kExitFailed;
  for (int p = 0; p < kProfileCount; ++p) {
    block->profiles[p] = profiles[static_cast<std::size_t>(p)];
    block->performanceChanged[p] = 1;
    for (int b = 0; b < kButtonCount; ++b) block->buttonChanged[p * kButtonCount + b] = 1;
  }
  block->reportChanged[block->currentProfile] = 1;
  const int status = route.Apply(*block, err);
  if (status == kExitOk) out << "imported: " << route.Done() << '\n';
  return status;
}

int SwitchProfile(Route& route, int profile, std::ostream& out, std::ostream& err) {
  std::unique_ptr<SettingsBlock> block = route.Base(err);
  if (!block) return kExitFailed;
  block->currentProfile = profile;
  block->currentProfileChanged = 1;
  const int status = route.Apply(*block, err);
  if (status == kExitOk) out << "profile " << profile + 1 << ": " << route.Done() << '\n';
  return status;
}

// The device part of a bug report (platform/hid/DeviceDoctor.h) for this program: the node the
// bridge library would take by its own rule.
int Doctor(std::ostream& out) {
  constexpr hid::UdevRuleFile kRuleFiles[] = {{"70-brennic.rules", "brennic, brennicctl"}};
  hid::HidrawBackend backend;
  const hid::DoctorSetting setting = hid::CurrentDoctorSetting();
  const std::string found = hid::FirstMatching(backend.Enumerate(), [](const hid::InterfaceInfo& info) {
    return wire::five::IsFiveProfileInterface(info.vendorId, info.productId, info.featureReportLength);
  });
  const hid::DoctorPick picks[] = {{"brennic, brennicctl (libhidlink.so)", hid::BridgeChoice(setting, found)}};
  hid::WriteDoctorReport(backend, wire::txrx::kVendorId, kRuleFiles, setting, picks, out);
  return kExitOk;  // the report is the result, problems included
}

int Refuse(const std::string& message, std::ostream& err) {
  err << "brennicctl: " << message << '\n';
  return kExitUsage;
}

std::optional<int> ProfileNumber(const std::string& text) {
  return sys::ParseNumber<int>(text, sys::NumberBase::kDecimal, 1, kProfileCount);
}

// A command's words once its check has taken them, for its run.
struct Arguments {
  std::optional<int> profile;                           // profile's target, show's one profile (0..4)
  bool json = false;                                    // show --json
  std::vector<std::string> sources;                     // export's folder, diff's two sides
  std::array<ProfileRecord, kProfileCount> profiles{};  // import's, loaded and checked
};

using Words = std::span<const std::string>;

// One command: its name (the first word), the check of its words, which runs before the mouse
// is touched and gives a nonzero exit status when it refuses them, the run, and whether it
// reaches the mouse (through the running monitor or the bridge, FindRoute) between the two.
enum class Mouse { kNone, kAlways, kWhenNamed };  // kWhenNamed: when a side is 'device'
struct Command {
  std::string_view name;
  int (*check)(Words words, Arguments& a, std::ostream& err);
  int (*run)(Route* route, const Arguments& a, std::ostream& out, std::ostream& err);
  Mouse mouse;
};

// In the order of the usage text.
constexpr Command kCommands[] = {
    {"profile",
     [](Words w, Arguments& a, std::ostream& err) {
       a.profile = w.size() == 2 ? ProfileNumber(w[1]) : std::nullopt;
       if (!a.profile) return Refuse("profile takes one number, 1.." + std::to_string(kProfileCount), err);
       *a.profile -= 1;
       return kExitOk;
     },
     [](Route* route, const Arguments& a, std::ostream& out, std::ostream& err) {
       return SwitchProfile(*route, *a.profile, out, err);
     },
     Mouse::kAlways},
    {"show",
     [](Words w, Arguments& a, std::ostream& err) {
       for (std::size_t i = 1; i < w.size(); ++i) {
         if (w[i] == "--json") {
           a.json = true;
         } else if (auto number = ProfileNumber(w[i]); number && !a.profile) {
           a.profile = *number - 1;
         } else {
           return Refuse("show takes a profile 1.." + std::to_string(kProfileCount) + " and --json, not '" + w[i] + "'",
                         err);
         }
       }
       return kExitOk;
     },
     [](Route* route, const Arguments& a, std::ostream& out, std::ostream& err) {
       const auto block = route->Read(err);
       if (!block) return kExitFailed;
       out << (a.json ? ShowJson(*block, a.profile) : ShowText(*block, a.profile));
       return kExitOk;
     },
     Mouse::kAlways},
    {"export",
     [](Words w, Arguments& a, std::ostream& err) {
       if (w.size() != 2) return Refuse("export needs one folder", err);
       a.sources = {w[1]};
       return kExitOk;
     },
     [](Route* route, const Arguments& a, std::ostream& out, std::ostream& err) {
       return Export(*route, a.sources[0], out, err);
     },
     Mouse::kAlways},
    {"import",
     [](Words w, Arguments& a, std::ostream& err) {
       if (w.size() != 2) return Refuse("import needs one folder", err);
       const auto profiles = LoadProfiles(w[1], err);
       if (!profiles) return kExitUsage;
       a.profiles = *profiles;
       return kExitOk;
     },
     [](Route* route, const Arguments& a, std::ostream& out, std::ostream& err) {
       return Import(*route, a.profiles, out, err);
     },
     Mouse::kAlways},
    {"diff",
     [](Words w, Arguments& a, std::ostream& err) {
       if (w.size() != 3) return Refuse("diff needs two folders, or 'device' for either", err);
       a.sources = {w[1], w[2]};
       return kExitOk;
     },
     [](Route* route, const Arguments& a, std::ostream& out, std::ostream& err) {
       return Diff(a.sources[0], a.sources[1], route, out, err);
     },
     Mouse::kWhenNamed},
    {"doctor",
     [](Words w, Arguments&, std::ostream& err) {
       return w.size() == 1 ? kExitOk : Refuse("doctor takes no arguments", err);
     },
     [](Route*, const Arguments&, std::ostream& out, std::ostream&) { return Doctor(out); }, Mouse::kNone},
};

}  // namespace

int RunBrennicCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << kUsageText;
      return kExitOk;
    }
    if (arg == "--version") {
      out << "brennicctl " << build_info::kVersion << '\n';
      return kExitOk;
    }
  }
  if (args.empty()) {
    err << kUsageText;
    return kExitUsage;
  }
  const std::string& name = args[0];
  const Command* command =
      std::find_if(std::begin(kCommands), std::end(kCommands), [&](const Command& c) { return c.name == name; });
  if (command == std::end(kCommands)) {
    err << "brennicctl: unknown command '" << name << "'\n" << kUsageText;
    return kExitUsage;
  }
  // Everything is checked before the mouse is touched.
  Arguments arguments;
  if (int status = command->check(args, arguments, err)) return status;
  std::unique_ptr<Route> route;
  if (command->mouse == Mouse::kAlways ||
      (command->mouse == Mouse::kWhenNamed &&
       std::find(arguments.sources.begin(), arguments.sources.end(), kDeviceSource) != arguments.sources.end())) {
    route = FindRoute();
  }
  return command->run(route.get(), arguments, out, err);
}

}  // namespace brennic
