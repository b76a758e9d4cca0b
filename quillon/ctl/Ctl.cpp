#include "quillon/ctl/Ctl.h"

#include "BuildVersion.h"
#include "platform/hid/HidrawBackend.h"
#include "platform/sys/AtomicFile.h"
#include "quillon/ctl/SettingsCommands.h"
#include "quillon/ctl/SettingsFile.h"
#include "quillon/ctl/Doctor.h"
#include "quillon/ctl/SimFirmware.h"
#include "quillon/device/DeviceAccess.h"
#include "quillon/device/DeviceLink.h"
#include "quillon/device/DeviceLock.h"
#include "quillon/device/ImageFile.h"
#include "quillon/device/ImageTransfer.h"
#include "quillon/settings/ButtonFunctions.h"
#include "sim/TxRxBackend.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>

namespace device {
namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kDiffers = 1;  // diff, as diff(1) says it

// The name diff takes for what the devices hold now.
constexpr const char* kDeviceSource = "device";
// A device is there but may not be opened: a status of its own, so a script (or a bug
// report) tells a missing udev rule from a missing device.
constexpr int kNoPermission = 3;

constexpr const char* kUsageText =
    "usage: quillonctl [--simulate[=STATE]] [--trace] COMMAND\n"
    "       quillonctl --help | --version\n"
    "  list                          the devices found\n"
    "  read tx|rx [--raw]            print an image as an image text file\n"
    "  write tx|rx FILE [--full-commit]\n"
    "                                write an image text file to the device\n"
    "  reset                         factory defaults to the devices present\n"
    "  battery | profile             ask the devices present\n"
    "  doctor                        the maker's device nodes, access, udev rules, and what each\n"
    "                                program would use: the start of a bug report\n"
    "  plug | unplug tx|rx           plug a simulated device in or out (--simulate=STATE)\n"
    "  decode CODE                   the caption of a hexadecimal function code\n"
    "                                (按键关 for 0, the button switched off)\n"
    "  show [--json]                 the settings of the mouse and the receiver\n"
    "  set SETTING... [set SETTING...]\n"
    "                                change settings, all in one write:\n"
    "      button PROFILE BUTTON FUNCTION   BUTTON left|right|middle|cpi|forward|back,\n"
    "                                       FUNCTION e.g. copy, volume-up, Ctrl+Shift+A\n"
    "      dpi PROFILE LEVEL DPI            DPI 250|500|1000|1250|1500|2000|2500|3000\n"
    "      dpi-on PROFILE LEVEL on|off      dpi-current PROFILE LEVEL\n"
    "      rate 125|500|1000                light on|off\n"
    "      product TEXT (at most 30)        web URL (at most 28)\n"
    "  export FILE                   save the settings as a settings file\n"
    "  import FILE                   set everything a settings file holds, in one write\n"
    "  diff A B                      what differs; A and B are settings files or 'device'\n"
    "                                (status 0 the same, 1 different, 2 trouble)\n";

// The window parts quillonctl has no use for.
struct Quiet final : ProgressView, OutcomeView, ImageSteps, SystemSettingsStep {
  void ShowProgress(bool) override {}
  void SetProgress(int) override {}
  void ShowWriteOutcome(bool) override {}
  void ShowDeviceBusy() override {}
  void CollectTx(Image&) override {}
  void FillFromTx(const Image&) override {}
  void CollectRx(Image&) override {}
  void FillFromRx(const Image&) override {}
  void FillFromResetRx(const Image&) override {}
  void SystemToWindows() override {}
  void SystemDefaults() override {}
};

struct Options {
  bool simulate = false;
  std::string statePath;
  bool trace = false;
  std::vector<std::string> words;  // command and its arguments
};

const char* Name(DeviceKind kind) { return kind == DeviceKind::Mouse ? "tx" : "rx"; }

// A settings file read and checked; none after saying why on `err`.
std::optional<ParsedSettings> ReadSettingsFile(const std::string& path, std::ostream& err) {
  const sys::FileContent content = sys::ReadFileLimited(path, kMaxSettingsFileBytes);
  if (content.status != sys::FileStatus::kRead) {
    err << "quillonctl: " << path << ": "
        << (content.status == sys::FileStatus::kMissing ? std::string("no such file") : content.problem) << '\n';
    return std::nullopt;
  }
  ParsedSettings parsed = ParseSettingsText(content.data);
  if (!parsed.error.empty()) {
    err << "quillonctl: " << path << ": " << parsed.error << '\n';
    return std::nullopt;
  }
  return parsed;
}

class Session {
public:
  Session(const Options& options, std::ostream& out, std::ostream& err, sys::Clock& clock)
      : options_(options), out_(out), err_(err), clock_(clock) {}

  int Run();

private:
  int Fail(const std::string& message) {
    err_ << "quillonctl: " << message << '\n';
    return kFailed;
  }
  // A value refused: the message names what is allowed, without the whole usage.
  int Refuse(const std::string& message) {
    err_ << "quillonctl: " << message << '\n';
    return kUsage;
  }
  int Usage(const std::string& message) {
    err_ << "quillonctl: " << message << '\n' << kUsageText;
    return kUsage;
  }
  bool Connect(std::string& error);
  // A nonzero result is the exit status of a failed lookup.
  int Require(DeviceKind kind);
  int NoDevice();
  int Missing(const std::string& what);
  // The one line about a matching node the user may not open, if the search met one.
  std::optional<std::string> PermissionProblem() const { return device::PermissionProblem(findReport_.openFailures); }
  const DeviceHandle& Handle(DeviceKind kind) const { return kind == DeviceKind::Mouse ? tx_ : rx_; }
  int CheckSaved(int status);
  // Holds the device for a whole command, as the window does for a read or a write; none
  // (after saying so) when another program keeps it busy.
  std::optional<DeviceLock> Hold(DeviceKind kind);

  int List();
  int Read(DeviceKind kind, bool raw);
  int Write(DeviceKind kind, const std::string& file, bool fullCommit);
  int Reset();
  int Plug(DeviceKind kind, bool present);
  int Query(bool battery);
  int Show(bool json);
  int Write(const std::vector<Change>& changes);
  int Export(const std::string& file);
  // The settings of a file or ("device") of the devices; none after saying why.
  std::optional<std::vector<SettingLine>> LinesOf(const std::string& source);
  int Diff(const std::string& a, const std::string& b);

  const Options& options_;
  std::ostream& out_;
  std::ostream& err_;
  sys::Clock& clock_;
  std::unique_ptr<hid::Backend> backend_;
  sim::TxRxBackend* simulator_ = nullptr;
  std::unique_ptr<DeviceLink> link_;
  DeviceHandle tx_, rx_;
  FindReport findReport_;
};

bool Session::Connect(std::string& error) {
  if (options_.simulate) {
    std::unique_ptr<sim::TxRxBackend> backend;
    if (options_.statePath.empty()) {
      backend =
          std::make_unique<sim::TxRxBackend>(SimulatedFirmware(), sim::DefaultTxRxState(SimulatedFirmware().defaults));
    } else {
      backend = sim::TxRxBackend::Open(SimulatedFirmware(), options_.statePath, &error);
      if (!backend) return false;
    }
    simulator_ = backend.get();
    backend_ = std::move(backend);
  } else {
    backend_ = std::make_unique<hid::HidrawBackend>();
  }
  link_ = std::make_unique<DeviceLink>(*backend_, clock_);
  if (options_.trace) link_->SetTrace(&err_);
  IdentityRecord record;
  tx_ = link_->FindDevice(record, DeviceKind::Mouse, &findReport_);
  rx_ = link_->FindDevice(record, DeviceKind::Receiver, &findReport_);
  return true;
}

int Session::Require(DeviceKind kind) {
  if (Handle(kind).IsValid()) return kOk;
  return Missing(std::string(kind == DeviceKind::Mouse ? "mouse (tx)" : "receiver (rx)") + " not found");
}

// Another program watching the state file (quillon) sees the device come or go.
int Session::Plug(DeviceKind kind, bool present) {
  sim::TxRxState state = simulator_->State();
  (kind == DeviceKind::Mouse ? state.tx : state.rx).present = present;
  simulator_->SetState(state);
  return CheckSaved(kOk);
}

std::optional<DeviceLock> Session::Hold(DeviceKind kind) {
  auto held = DeviceLock::Acquire({&Handle(kind)}, clock_);
  if (!held) err_ << "quillonctl: device busy: " << Name(kind) << " is held by another program\n";
  return held;
}

int Session::NoDevice() { return Missing("no mouse or receiver found"); }

int Session::Missing(const std::string& what) {
  if (auto problem = PermissionProblem()) {
    Fail(*problem);
    return kNoPermission;
  }
  return Fail(what);
}

int Session::CheckSaved(int status) {
  if (simulator_) simulator_->Flush();
  if (simulator_ && !simulator_->SaveError().empty()) {
    return Fail("simulator state not saved: " + simulator_->SaveError());
  }
  return status;
}

int Session::List() {
  bool any = false;
  for (DeviceKind kind : {DeviceKind::Mouse, DeviceKind::Receiver}) {
    const DeviceHandle& handle = Handle(kind);
    if (!handle.IsValid()) continue;
    any = true;
    const hid::InterfaceInfo& info = handle.Info();
    char line[64];
    std::snprintf(line, sizeof line, "%s %04x:%04x release %04x ", Name(kind), info.vendorId, info.productId,
                  info.releaseNumber);
    out_ << line << info.path << '\n';
  }
  if (!any) return NoDevice();
  // One device listed and the other not to be opened: not a silent half list.
  if (auto problem = PermissionProblem()) {
    Fail(*problem);
    return kNoPermission;
  }
  return kOk;
}

int Session::Read(DeviceKind kind, bool raw) {
  if (int status = Require(kind)) return status;
  auto held = Hold(kind);
  if (!held) return kFailed;
  Image image{};
  const ReadResult read = ReadImageWords(*link_, Handle(kind), kind, image);
  if (!read.ok()) return Fail(std::string("read ") + Name(kind) + " failed: " + DescribeReadResult(read));
  if (!raw) {
    if (kind == DeviceKind::Mouse) {
      (void)ApplyTxValidityTest(image);  // the defaults are what gets printed
    } else {
      (void)ApplyRxValidityTest(image);  // as above
    }
  }
  out_ << FormatImageText(image);
  return CheckSaved(kOk);
}

int Session::Write(DeviceKind kind, const std::string& file, bool fullCommit) {
  if (fullCommit && kind != DeviceKind::Mouse) return Usage("--full-commit applies to tx only");
  std::string error;
  auto text = ReadImageFile(file, &error);
  if (!text) return Fail(error);
  // The window's loader takes any content; a tool that writes straight to a device refuses
  // a file that is not 64 four-digit words rather than write zeros in their place.
  if (!IsWellFormedImageText(*text)) return Fail(file + ": not an image text file (64 four-digit hex words)");
  if (int status = Require(kind)) return status;
  auto held = Hold(kind);
  if (!held) return kFailed;
  Image image = ParseImageText(*text);
  Quiet quiet;
  WriteResult result;
  if (kind == DeviceKind::Mouse) {
    image[kTxMarkerWord] = 0;
    bool reconfigure = fullCommit;
    result = WriteTxImage(*link_, tx_, image, reconfigure, quiet);
  } else {
    result = WriteRxImage(*link_, rx_, image, quiet);
  }
  if (!result.ok()) {
    return CheckSaved(Fail(std::string("write ") + Name(kind) + " failed: " + DescribeWriteResult(result, Handle(kind))));
  }
  out_ << Name(kind) << ": written and verified, marker set";
  if (kind == DeviceKind::Mouse) out_ << ", " << (fullCommit ? "full" : "plain") << " commit sent";
  out_ << '\n';
  return CheckSaved(kOk);
}

int Session::Reset() {
  if (!tx_.IsValid() && !rx_.IsValid()) return NoDevice();
  Image tx{}, rx{};
  {
    // The reset path holds the devices for its writes itself.
    std::optional<DeviceLock> heldTx = Hold(DeviceKind::Mouse);
    if (!heldTx) return kFailed;
    std::optional<DeviceLock> heldRx = Hold(DeviceKind::Receiver);
    if (!heldRx) return kFailed;
    for (auto [kind, image] : {std::pair{DeviceKind::Mouse, &tx}, std::pair{DeviceKind::Receiver, &rx}}) {
      if (!Handle(kind).IsValid()) continue;
      // The reset keeps words of the old image; a device that cannot be read is not reset.
      const ReadResult read = ReadImageWords(*link_, Handle(kind), kind, *image);
      if (!read.ok()) return Fail(std::string("reset ") + Name(kind) + " failed: " + DescribeReadResult(read));
    }
  }
  bool reconfigure = false;
  std::atomic<bool> busy{false};
  TransferState state{*link_, tx_, rx_, tx_.IsValid(), rx_.IsValid(), tx, rx, reconfigure, busy};
  Quiet quiet;
  WindowParts parts{quiet, quiet, quiet, quiet};
  PathResult result = FactoryResetPath(state, parts);
  if (result.busy) return Fail("device busy: a device is held by another program");
  bool ok = true;
  for (auto [kind, r] : {std::pair{DeviceKind::Mouse, result.tx}, std::pair{DeviceKind::Receiver, result.rx}}) {
    if (!r) continue;
    if (r->ok()) {
      out_ << Name(kind) << ": factory defaults written\n";
    } else {
      ok = false;
      err_ << "quillonctl: reset " << Name(kind) << " failed: " << DescribeWriteResult(*r, Handle(kind)) << '\n';
    }
  }
  return CheckSaved(ok ? kOk : kFailed);
}

int Session::Query(bool battery) {
  if (!tx_.IsValid() && !rx_.IsValid()) return NoDevice();
  bool ok = true;
  for (DeviceKind kind : {DeviceKind::Mouse, DeviceKind::Receiver}) {
    const DeviceHandle& handle = Handle(kind);
    if (!handle.IsValid()) continue;
    auto held = Hold(kind);
    if (!held) {
      ok = false;
      continue;
    }
    const int answer = battery ? link_->QueryBattery(handle, kind == DeviceKind::Mouse) : link_->QueryProfile(handle);
    if (answer < 0) {
      ok = false;
      err_ << "quillonctl: " << (battery ? "battery" : "profile") << " query of " << Name(kind) << " failed\n";
    } else {
      out_ << Name(kind) << ": " << answer << '\n';
    }
  }
  return CheckSaved(ok ? kOk : kFailed);
}

int Session::Show(bool json) {
  if (!tx_.IsValid() && !rx_.IsValid()) return NoDevice();
  SettingsCommands commands(*link_, tx_, rx_, out_, err_);
  const auto settings = commands.Read();
  if (!settings) return kFailed;
  out_ << (json ? FormatSettingsJson(*settings) : FormatSettingsReport(*settings));
  return CheckSaved(kOk);
}

int Session::Write(const std::vector<Change>& changes) {
  if (!tx_.IsValid() && !rx_.IsValid()) return NoDevice();
  SettingsCommands commands(*link_, tx_, rx_, out_, err_);
  return CheckSaved(commands.Write(changes));
}

int Session::Export(const std::string& file) {
  if (!tx_.IsValid() && !rx_.IsValid()) return NoDevice();
  SettingsCommands commands(*link_, tx_, rx_, out_, err_);
  const auto settings = commands.Read();
  if (!settings) return kFailed;
  std::string problem;
  if (!sys::WriteFileAtomically(file, FormatSettingsText(SettingLinesOf(*settings)), sys::Durability::kSynced,
                                &problem)) {
    return Fail(problem);
  }
  return CheckSaved(kOk);
}

std::optional<std::vector<SettingLine>> Session::LinesOf(const std::string& source) {
  if (source == kDeviceSource) {
    if (!tx_.IsValid() && !rx_.IsValid()) {
      (void)NoDevice();
      return std::nullopt;
    }
    SettingsCommands commands(*link_, tx_, rx_, out_, err_);
    const auto settings = commands.Read();
    if (!settings) return std::nullopt;
    return SettingLinesOf(*settings);
  }
  const auto parsed = ReadSettingsFile(source, err_);
  if (!parsed) return std::nullopt;
  std::vector<SettingLine> lines;
  for (const Change& change : parsed->changes) lines.push_back(LineOf(change));
  return lines;
}

int Session::Diff(const std::string& a, const std::string& b) {
  // Any trouble is status 2 here: 1 says that the two differ.
  const auto linesA = LinesOf(a);
  const auto linesB = linesA ? LinesOf(b) : std::nullopt;
  if (!linesB || CheckSaved(kOk) != kOk) return kUsage;
  const std::string differences = DiffSettingLines(*linesA, *linesB);
  out_ << differences;
  return differences.empty() ? kOk : kDiffers;
}

int Session::Run() {
  const auto& w = options_.words;
  const std::string& command = w[0];
  auto kindOf = [](const std::string& s) -> std::optional<DeviceKind> {
    if (s == "tx") return DeviceKind::Mouse;
    if (s == "rx") return DeviceKind::Receiver;
    return std::nullopt;
  };
  // Check the arguments before touching any device.
  std::optional<DeviceKind> kind;
  bool flag = false;
  std::string file;
  std::vector<Change> changes;
  if (command == "read" || command == "write") {
    if (w.size() < 2 || !(kind = kindOf(w[1]))) return Usage(command + " needs tx or rx");
    const std::string flagName = command == "read" ? "--raw" : "--full-commit";
    std::size_t next = 2;
    if (command == "write") {
      if (w.size() < 3) return Usage("write needs a file");
      file = w[2];
      next = 3;
    }
    for (; next < w.size(); ++next) {
      if (w[next] != flagName) return Usage("unexpected argument '" + w[next] + "'");
      flag = true;
    }
  } else if (command == "plug" || command == "unplug") {
    if (w.size() != 2 || !(kind = kindOf(w[1]))) return Usage(command + " needs tx or rx");
    if (!options_.simulate || options_.statePath.empty())
      return Usage(command + " works on a state file: --simulate=STATE");
  } else if (command == "show") {
    for (std::size_t i = 1; i < w.size(); ++i) {
      if (w[i] != "--json") return Usage("unexpected argument '" + w[i] + "'");
      flag = true;
    }
  } else if (command == "set") {
    ParsedSettings parsed = ParseSetWords(std::span(w).subspan(1));
    if (!parsed.error.empty()) return Refuse(parsed.error);
    changes = std::move(parsed.changes);
  } else if (command == "export") {
    if (w.size() != 2) return Usage("export needs one file");
    file = w[1];
  } else if (command == "import") {
    if (w.size() != 2) return Usage("import needs one file");
    auto parsed = ReadSettingsFile(w[1], err_);
    if (!parsed) return kUsage;
    changes = std::move(parsed->changes);
  } else if (command == "diff") {
    if (w.size() != 3) return Usage("diff needs two settings files, or 'device' for either");
    // Files are checked before any device is touched.
    for (std::size_t i = 1; i < 3; ++i) {
      if (w[i] != kDeviceSource && !ReadSettingsFile(w[i], err_)) return kUsage;
    }
    if (w[1] != kDeviceSource && w[2] != kDeviceSource) {
      return Diff(w[1], w[2]);
    }
  } else if (command == "doctor") {
    if (w.size() != 1) return Usage(command + " takes no arguments");
    // The real devices only: a simulated device has no node, rule or seat to look at.
    if (options_.simulate) return Usage("doctor looks at the real devices; leave out --simulate");
    hid::HidrawBackend backend;
    return RunDoctor(backend, hid::CurrentDoctorSetting(), clock_, out_);
  } else if (command == "list" || command == "reset" || command == "battery" || command == "profile") {
    if (w.size() != 1) return Usage(command + " takes no arguments");
  } else {
    return Usage("unknown command '" + command + "'");
  }

  std::string error;
  if (!Connect(error)) return Fail(error);
  if (command == "list") return List();
  if (command == "read") return Read(*kind, flag);
  if (command == "write") return Write(*kind, file, flag);
  if (command == "reset") return Reset();
  if (command == "show") return Show(flag);
  if (command == "set" || command == "import") return Write(changes);
  if (command == "export") return Export(file);
  if (command == "diff") return Diff(w[1], w[2]);
  if (command == "plug" || command == "unplug") return Plug(*kind, command == "plug");
  return Query(command == "battery");
}

int Decode(const std::vector<std::string>& w, std::ostream& out, std::ostream& err) {
  if (w.size() != 2) {
    err << "quillonctl: decode needs one hexadecimal code\n" << kUsageText;
    return kUsage;
  }
  std::string_view text = w[1];
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  std::uint32_t code = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code, 16);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    err << "quillonctl: '" << w[1] << "' is not a 32-bit hexadecimal code\n";
    return kUsage;
  }
  // The window shows the switched-off button with an empty caption; a line of its own says more.
  if (code == settings::kButtonOff) {
    out << settings::FindMenuFunction(settings::kButtonOffCommand)->text << '\n';
    return kOk;
  }
  const std::string caption = settings::DecodeFunction(code);
  if (caption.empty()) {
    err << "quillonctl: " << w[1] << " is no function code a button can hold\n";
    return kUsage;
  }
  out << caption << '\n';
  return kOk;
}

}  // namespace

int RunCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, sys::Clock& clock) {
  Options options;
  for (const std::string& arg : args) {
    // Options come before the command; what follows it belongs to the command.
    if (!options.words.empty()) {
      options.words.push_back(arg);
    } else if (arg == "--simulate") {
      options.simulate = true;
    } else if (arg.starts_with("--simulate=")) {
      options.simulate = true;
      options.statePath = arg.substr(std::string("--simulate=").size());
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--help" || arg == "-h") {
      out << kUsageText;
      return kOk;
    } else if (arg == "--version") {
      out << "quillonctl " << build_info::kVersion << '\n';
      return kOk;
    } else if (arg.starts_with("-")) {
      err << "quillonctl: unknown option '" << arg << "'\n" << kUsageText;
      return kUsage;
    } else {
      options.words.push_back(arg);
    }
  }
  if (options.words.empty()) {
    err << kUsageText;
    return kUsage;
  }
  // "COMMAND --help" helps rather than refuse the option.
  const auto& words = options.words;
  if (std::find_if(words.begin() + 1, words.end(), [](const std::string& w) { return w == "--help" || w == "-h"; }) !=
      words.end()) {
    out << kUsageText;
    return kOk;
  }
  if (options.words[0] == "decode") return Decode(options.words, out, err);
  Session session(options, out, err, clock);
  return session.Run();
}

}  // namespace device
