#include "brennic/ctl/BrennicCtl.h"

#include "BuildVersion.h"
#include "brennic/ctl/CtlRoutes.h"
#include "brennic/ctl/SettingsReport.h"
#include "brennic/settings/ProfileFiles.h"
#include "brennic/settings/SettingLines.h"
#include "brennic/settings/SettingsBlock.h"
#include "brennic/settings/SettingsText.h"
#include "platform/hid/DeviceDoctor.h"
#include "platform/hid/HidrawBackend.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/ExitStatus.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/Text.h"
#include "platform/sys/Utf8.h"
#include "wire/FiveProfileIdentity.h"

#include <algorithm>
#include <array>
#include <filesystem>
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
    "  set SETTING...         change settings, any number in one change; each SETTING is a\n"
    "                         line of a settings file (below)\n"
    "  show [PROFILE] [--json]\n"
    "                         its settings in words: the current profile, and per profile\n"
    "                         the game file, CPI levels, report rate, light, pointer settings\n"
    "                         and the fifteen buttons' functions and macros\n"
    "  export FILE            every setting into a settings file\n"
    "  export DIR/            its five profiles as the monitor's profile files\n"
    "                         (DIR/config/Default0.gmp .. Default4.gmp)\n"
    "  import FILE|DIR        a settings file, or the five profile files of DIR, to the mouse\n"
    "  diff A B               what differs; A and B are settings files, folders or 'device'\n"
    "                         (status 0 the same, 1 different, 2 trouble)\n"
    "  doctor                 the maker's device nodes, access, the udev rule, and the node\n"
    "                         the bridge library would take: for a bug report\n"
    "A folder is a path that names one or ends in '/'; any other path is a settings file.\n"
    "Settings (PROFILE 1..5, BUTTON 1..15, LEVEL 1..5):\n";

constexpr const char* kUsageEnd =
    "FUNCTION: key COMBINATION (Ctrl+Shift+A, F5, Alt+Tab), macro, program PATH, cut, copy,\n"
    "  paste, undo, select-all, find, new, save, or the mouse's own: left, right, middle, back,\n"
    "  forward, off, mouse N.\n"
    "STEP: down:KEY, up:KEY, tap:KEY, wait:MS (steps of 50), repeat:N.\n"
    "While the monitor (brennic) runs, the mouse is read and changed through it; otherwise\n"
    "through libhidlink.so beside this program, and the monitor's files with it.\n";

std::string UsageText() {
  std::string text = kUsageText;
  for (const SettingUsage& usage : SettingUsages()) {
    text += "  " + std::string(usage.name) + " " + std::string(usage.words) + "\n";
  }
  return text + kUsageEnd;
}

// `index` counts from 0: the mouse's profile 1 is Default0.gmp and its profile 5 is Default4.gmp.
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
  // Starting from an empty file leaves just the keys that StoreProfile writes, so extra keys or
  // another key order in a folder's own file do not count as differences.
  sys::IniFile file = sys::IniFile::Parse("");
  StoreProfile(profile, file);
  std::vector<std::string> lines;
  std::istringstream text(file.Text());
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.front() != '[') lines.push_back(line);
  }
  return lines;
}

// The profile files' side of diff: a folder's profiles as the mouse's block holds them.
std::unique_ptr<SettingsBlock> FolderBlock(const std::filesystem::path& dir, std::ostream& err) {
  const auto profiles = LoadProfiles(dir, err);
  if (!profiles) return nullptr;
  auto block = std::make_unique<SettingsBlock>();
  ResetSettings(*block);
  std::copy(profiles->begin(), profiles->end(), block->profiles);
  block->currentProfile = sys::IniFile::Load(dir / "config.ini").GetInt(kSettingSection, "CurrentProfile", -1);
  return block;
}

bool IsFolderForm(const std::string& path) {
  return (!path.empty() && path.back() == '/') || std::filesystem::is_directory(path);
}

// A settings file read and checked; none after saying why on `err`.
std::optional<std::vector<SettingChange>> ReadSettingsFile(const std::string& path, std::ostream& err) {
  const sys::FileContent content = sys::ReadFileLimited(path, kMaxSettingsFileBytes);
  if (content.status != sys::FileStatus::kRead) {
    err << "brennicctl: " << path << ": "
        << (content.status == sys::FileStatus::kMissing ? std::string("no such file") : content.problem) << '\n';
    return std::nullopt;
  }
  auto parsed = ParseSettingsText(content.data);
  if (!parsed) {
    err << "brennicctl: " << path << ": " << parsed.error << '\n';
    return std::nullopt;
  }
  return std::move(*parsed.value);
}

// One side of diff: the setting lines of a file, a folder or the mouse; a folder's or the
// mouse's block as well, for comparing two of those key by key.
struct DiffSide {
  std::vector<SettingLine> lines;
  std::unique_ptr<SettingsBlock> block;
};

std::optional<DiffSide> ReadDiffSide(const std::string& source, Route* route, std::ostream& err) {
  DiffSide side;
  if (source == kDeviceSource) {
    side.block = route->Read(err);
  } else if (IsFolderForm(source)) {
    side.block = FolderBlock(source, err);
  } else {
    const auto changes = ReadSettingsFile(source, err);
    if (!changes) return std::nullopt;
    side.lines = LinesOfChanges(*changes);
    return side;
  }
  if (!side.block) return std::nullopt;
  side.lines = SettingLinesOf(*side.block);
  // A folder without a valid current profile says nothing of it.
  if (!IsProfileIndex(side.block->currentProfile)) side.lines.erase(side.lines.begin());
  return side;
}

// Folders and the mouse are compared by their profile files' keys, which hold what the lines
// do not (the fields the monitor only keeps); a settings file by its lines.
int Diff(const std::string& a, const std::string& b, Route* route, std::ostream& out, std::ostream& err) {
  const auto left = ReadDiffSide(a, route, err);
  const auto right = left ? ReadDiffSide(b, route, err) : std::nullopt;
  if (!right) return kExitUsage;
  if (!left->block || !right->block) {
    const std::string diff = DiffSettingLines(left->lines, right->lines);
    out << diff;
    return diff.empty() ? kExitOk : kExitDiffers;
  }
  bool same = true;
  for (int p = 0; p < kProfileCount; ++p) {
    const auto l = ProfileLines(left->block->profiles[p]);
    const auto r = ProfileLines(right->block->profiles[p]);
    // Both sides hold the same keys in the same order: StoreProfile wrote them.
    for (std::size_t i = 0; i < l.size() && i < r.size(); ++i) {
      if (l[i] == r[i]) continue;
      same = false;
      out << "- profile " << p + 1 << ' ' << l[i] << "\n+ profile " << p + 1 << ' ' << r[i] << '\n';
    }
  }
  return same ? kExitOk : kExitDiffers;
}

int ExportFolder(const SettingsBlock& block, const std::filesystem::path& dir, std::ostream& err) {
  std::error_code ec;
  std::filesystem::create_directories(dir / "config", ec);
  for (int p = 0; p < kProfileCount; ++p) {
    sys::IniFile file = sys::IniFile::Load(ProfileFile(dir, p));
    StoreProfile(block.profiles[p], file);
    std::string problem;
    if (!file.Save(&problem)) {
      err << "brennicctl: " << problem << '\n';
      return kExitFailed;
    }
  }
  std::string problem;
  if (!sys::WriteProfileInt(dir / "config.ini", kSettingSection, "CurrentProfile", block.currentProfile, &problem)) {
    err << "brennicctl: " << problem << '\n';
    return kExitFailed;
  }
  return kExitOk;
}

int ExportFile(const SettingsBlock& block, const std::filesystem::path& file, std::ostream& err) {
  const std::vector<SettingLine> lines = SettingLinesOf(block);
  // A line break in a name would read back as a line of its own.
  for (const SettingLine& line : lines) {
    for (const std::string& word : line.words) {
      const std::u32string chars = sys::DecodeUtf8(word);
      if (std::any_of(chars.begin(), chars.end(), sys::IsControlCharacter)) {
        err << "brennicctl: " << sys::EscapeControls(line.Text())
            << ": a settings file cannot hold its control character; nothing exported\n";
        return kExitFailed;
      }
    }
  }
  std::string problem;
  if (!sys::WriteFileAtomically(file, FormatSettingsText(lines), sys::Durability::kSynced, &problem)) {
    err << "brennicctl: " << problem << '\n';
    return kExitFailed;
  }
  return kExitOk;
}

int Export(Route& route, const std::string& path, std::ostream& out, std::ostream& err) {
  const auto block = route.Read(err);
  if (!block) return kExitFailed;
  const int status = IsFolderForm(path) ? ExportFolder(*block, path, err) : ExportFile(*block, path, err);
  if (status == kExitOk) out << "exported to " << path << '\n';
  return status;
}

// One change through the route, said on `out` as "WHAT: done".
int ApplyChange(Route& route, const std::string& what, const Route::Change& change, std::ostream& out,
                std::ostream& err) {
  bool changed = false;
  const int status = route.Apply(change, changed, err);
  if (status == kExitOk) out << what << ": " << (changed ? route.Done() : "nothing to change") << '\n';
  return status;
}

Route::Change SetChanges(const std::vector<SettingChange>& changes) {
  return [&changes](SettingsBlock& block) -> std::optional<std::string> {
    for (const SettingChange& change : changes) {
      if (auto problem = ApplySettingChange(block, change)) return problem;
    }
    return std::nullopt;
  };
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
  std::optional<int> profile;        // show's one profile (0..4)
  bool json = false;                 // show --json
  std::vector<std::string> sources;  // export's path, diff's two sides
  std::vector<SettingChange> changes;  // set's, profile's and import FILE's, checked
  std::optional<std::array<ProfileRecord, kProfileCount>> profiles;  // import DIR's, loaded and checked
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

int CheckSettings(Words words, Arguments& a, std::ostream& err) {
  auto parsed = ParseSetWords(words);
  if (!parsed) return Refuse(parsed.error, err);
  a.changes = std::move(*parsed.value);
  return kExitOk;
}

// In the order of the usage text.
constexpr Command kCommands[] = {
    {"profile",
     [](Words w, Arguments& a, std::ostream& err) {
       if (w.size() != 2 || !ProfileNumber(w[1])) {
         return Refuse("profile takes one number, 1.." + std::to_string(kProfileCount), err);
       }
       return CheckSettings(w, a, err);
     },
     [](Route* route, const Arguments& a, std::ostream& out, std::ostream& err) {
       return ApplyChange(*route, "profile " + std::to_string(a.changes[0].profile + 1), SetChanges(a.changes), out,
                          err);
     },
     Mouse::kAlways},
    {"set", [](Words w, Arguments& a, std::ostream& err) { return CheckSettings(w.subspan(1), a, err); },
     [](Route* route, const Arguments& a, std::ostream& out, std::ostream& err) {
       return ApplyChange(*route, "set", SetChanges(a.changes), out, err);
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
       if (w.size() != 2) return Refuse("export needs one settings file or folder", err);
       a.sources = {w[1]};
       return kExitOk;
     },
     [](Route* route, const Arguments& a, std::ostream& out, std::ostream& err) {
       return Export(*route, a.sources[0], out, err);
     },
     Mouse::kAlways},
    {"import",
     [](Words w, Arguments& a, std::ostream& err) {
       if (w.size() != 2) return Refuse("import needs one settings file or folder", err);
       if (std::filesystem::is_directory(w[1])) {
         a.profiles = LoadProfiles(w[1], err);
         return a.profiles ? kExitOk : kExitUsage;
       }
       auto changes = ReadSettingsFile(w[1], err);
       if (!changes) return kExitUsage;
       a.changes = std::move(*changes);
       return kExitOk;
     },
     [](Route* route, const Arguments& a, std::ostream& out, std::ostream& err) {
       if (!a.profiles) return ApplyChange(*route, "imported", SetChanges(a.changes), out, err);
       return ApplyChange(*route, "imported",
                          [&](SettingsBlock& block) -> std::optional<std::string> {
                            std::copy(a.profiles->begin(), a.profiles->end(), block.profiles);
                            return std::nullopt;
                          },
                          out, err);
     },
     Mouse::kAlways},
    {"diff",
     [](Words w, Arguments& a, std::ostream& err) {
       if (w.size() != 3) return Refuse("diff needs two settings files or folders, or 'device' for either", err);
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
      out << UsageText();
      return kExitOk;
    }
    if (arg == "--version") {
      out << "brennicctl " << build_info::kVersion << '\n';
      return kExitOk;
    }
  }
  if (args.empty()) {
    err << UsageText();
    return kExitUsage;
  }
  const std::string& name = args[0];
  const Command* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                        [&](const Command& c) { return c.name == name; });
  if (command == std::end(kCommands)) {
    err << "brennicctl: unknown command '" << name << "'\n" << UsageText();
    return kExitUsage;
  }
  // Everything is checked before the mouse is touched.
  Arguments arguments;
  if (int status = command->check(args, arguments, err)) return status;
  std::unique_ptr<Route> route;
  if (command->mouse == Mouse::kAlways ||
      (command->mouse == Mouse::kWhenNamed && std::find(arguments.sources.begin(), arguments.sources.end(),
                                                        kDeviceSource) != arguments.sources.end())) {
    route = FindRoute();
  }
  return command->run(route.get(), arguments, out, err);
}

}  // namespace brennic
