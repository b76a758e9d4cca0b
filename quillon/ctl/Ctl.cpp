/*
 * Turns quillonctl's command line into one exit status. RunCtl splits the leading options from the
 * command's words; a Session then looks the first word up in a table, checks the rest, searches
 * for devices if the table entry asks for it, and runs the command. The check leaves its parsed
 * values in an Arguments, so a run counts on its own check having passed. Connect has to come
 * before anything that uses link_, tx_, rx_ or simulator_: it chooses the hidraw backend or the
 * simulator and looks up both devices once. Runs that used a device go through CheckSaved on
 * success, so that a simulator state that cannot be saved fails the command.
 */
#include "quillon/ctl/Ctl.h"

#include "BuildVersion.h"
#include "platform/hid/HidrawBackend.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/ExitStatus.h"
#include "platform/sys/MessageCatalog.h"
#include "quillon/ctl/Doctor.h"
#include "quillon/ctl/SettingsCommands.h"
#include "quillon/ctl/SettingsFile.h"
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

using sys::kExitDiffers;
using sys::kExitFailed;
using sys::kExitNoPermission;
using sys::kExitOk;
using sys::kExitUsage;

// The name diff takes for what the devices hold now.
constexpr const char* kDeviceSource = "device";

// Goes to the output when help is asked for, and to the error stream after a misuse.
// Session::Commands keeps its table in the same order, so a new command needs an entry in both
// places.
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
    "  decode CODE                   the caption of a hexadecimal function code, in the\n"
    "                                session's language (for 0, the button switched off,\n"
    "                                the menu's text for it)\n"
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

// A write path's view, of which quillonctl shows nothing.
struct Quiet final : PathView {
  void ShowProgress(bool) override {}
  void SetProgress(int) override {}
  void SetBusy(bool) override {}
  void ShowWriteOutcome(bool) override {}
  void ShowDeviceBusy() override {}
  void SystemToWindows() override {}
  void SystemDefaults() override {}
  void ShowResetImage(DeviceKind, const Image&) override {}
};

// Filled by RunCtl and only read afterwards. An empty statePath occurs with real devices and with
// a plain --simulate alike, so it has to be looked at together with simulate.
struct Options {
  bool simulate = false;
  std::string statePath;
  bool trace = false;
  std::vector<std::string> words;  // command and its arguments
};

// A command's words once its check has taken them, for its run.
struct Arguments {
  // Set by DeviceWord and CheckPlug. The runs behind those checks dereference it without a test.
  std::optional<DeviceKind> kind;
  bool flag = false;               // --raw, --full-commit, --json
  std::vector<std::string> files;  // write's image file, export's settings file, diff's two sides
  std::vector<Change> changes;     // set and import
  std::uint32_t code = 0;          // decode
};

const char* Name(DeviceKind kind) { return kind == DeviceKind::Mouse ? "tx" : "rx"; }

// The inverse of Name. The match is exact, so "TX" gives none and the caller refuses it.
std::optional<DeviceKind> KindOf(const std::string& word) {
  if (word == "tx") return DeviceKind::Mouse;
  if (word == "rx") return DeviceKind::Receiver;
  return std::nullopt;
}

// A settings file read and checked; none after saying why on `err`.
std::optional<ParsedSettings> ReadSettingsFile(const std::string& path, std::ostream& err) {
  const sys::FileContent content = sys::ReadFileLimited(path, kMaxSettingsFileBytes);
  if (content.status != sys::FileStatus::kRead) {
    // A missing file gets a fixed text; for the other failures the reader's own description is
    // shown.
    err << "quillonctl: " << path << ": "
        << (content.status == sys::FileStatus::kMissing ? std::string("no such file") : content.problem) << '\n';
    return std::nullopt;
  }
  ParsedSettings parsed = ParseSettingsText(content.data);
  // A nonempty error is the parser's sign of failure, so the changes are handed on only when it is
  // empty.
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
    return kExitFailed;
  }
  // A value refused: the message names what is allowed, without the whole usage.
  int Refuse(const std::string& message) {
    err_ << "quillonctl: " << message << '\n';
    return kExitUsage;
  }
  int Usage(const std::string& message) {
    err_ << "quillonctl: " << message << '\n' << kUsageText;
    return kExitUsage;
  }
  // One command of the table: its name (the first word), the check of its words, which runs
  // before any device is touched and gives a nonzero exit status when it refuses them, the run,
  // and whether the devices are looked for between the two.
  enum class Devices { kNone, kAlways, kWhenNamed };  // kWhenNamed: when a side is 'device'
  struct Command {
    std::string_view name;
    int (Session::*check)(Arguments&);
    int (Session::*run)(const Arguments&);
    Devices devices;
  };
  static std::span<const Command> Commands();
  const std::vector<std::string>& Words() const { return options_.words; }

  // --- Checks of the words ---
  int NoArguments(Arguments&);
  int OneFile(Arguments& a);
  int CheckRead(Arguments& a);
  int CheckWrite(Arguments& a);
  int CheckPlug(Arguments& a);
  int CheckShow(Arguments& a);
  int CheckSet(Arguments& a);
  int CheckImport(Arguments& a);
  int CheckDiff(Arguments& a);
  int CheckDoctor(Arguments&);
  int CheckDecode(Arguments& a);
  // The device word of read and write (second word).
  int DeviceWord(Arguments& a);
  // The words from `first` on: `flag`, any number of times, and nothing else.
  int OnlyFlag(std::size_t first, std::string_view flag, Arguments& a);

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

  // --- Runs ---
  int List(const Arguments&);
  int Read(const Arguments& a);
  int WriteImage(const Arguments& a);
  int Reset(const Arguments&);
  int Plug(const Arguments& a) { return SetPresent(*a.kind, true); }
  int Unplug(const Arguments& a) { return SetPresent(*a.kind, false); }
  int SetPresent(DeviceKind kind, bool present);
  int Battery(const Arguments&) { return Query(true); }
  int Profile(const Arguments&) { return Query(false); }
  int Query(bool battery);
  int Show(const Arguments& a);
  int WriteSettings(const Arguments& a);
  int Export(const Arguments& a);
  // The settings of a file or ("device") of the devices; none after saying why.
  std::optional<std::vector<SettingLine>> LinesOf(const std::string& source);
  int Diff(const Arguments& a);
  int Doctor(const Arguments&);
  int Decode(const Arguments& a);

  // A reference, like the streams and the clock: what RunCtl passes in has to outlive the session.
  const Options& options_;
  std::ostream& out_;
  std::ostream& err_;
  sys::Clock& clock_;
  // The link is built on *backend_, so the backend is declared first. Members are destroyed in
  // reverse order, which lets the handles and the link go before the backend does.
  std::unique_ptr<hid::Backend> backend_;
  // Points into backend_ and owns nothing. It stays null with real devices, which is how
  // CheckSaved tells the two cases apart.
  sim::TxRxBackend* simulator_ = nullptr;
  std::unique_ptr<DeviceLink> link_;
  DeviceHandle tx_, rx_;
  FindReport findReport_;
};

// Gives false, with the reason in `error`, when the simulator's state file cannot be opened. A
// device that is not found is no error here: its handle is simply invalid, and each run decides
// whether that matters.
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
    // Taken before the move, because the local pointer is null afterwards.
    simulator_ = backend.get();
    backend_ = std::move(backend);
  } else {
    backend_ = std::make_unique<hid::HidrawBackend>();
  }
  link_ = std::make_unique<DeviceLink>(*backend_, clock_);
  // Set before the two searches below, so that the trace covers them as well.
  if (options_.trace) link_->SetTrace(&err_);
  IdentityRecord record;
  // Both searches get the same findReport_, whose open failures PermissionProblem reads later.
  tx_ = link_->FindDevice(record, DeviceKind::Mouse, &findReport_);
  rx_ = link_->FindDevice(record, DeviceKind::Receiver, &findReport_);
  return true;
}

int Session::Require(DeviceKind kind) {
  if (Handle(kind).IsValid()) return kExitOk;
  return Missing(std::string(kind == DeviceKind::Mouse ? "mouse (tx)" : "receiver (rx)") + " not found");
}

// Another program watching the state file (quillon) sees the device come or go.
int Session::SetPresent(DeviceKind kind, bool present) {
  // Relies on CheckPlug having demanded --simulate=STATE, as simulator_ would be null otherwise.
  // The state is copied, one presence flag is changed and the whole is put back, so the other
  // device stays as it was. Plugging in a device that is already present just sets the same value
  // again.
  sim::TxRxState state = simulator_->State();
  (kind == DeviceKind::Mouse ? state.tx : state.rx).present = present;
  simulator_->SetState(state);
  return CheckSaved(kExitOk);
}

std::optional<DeviceLock> Session::Hold(DeviceKind kind) {
  // The hold lasts as long as the returned lock, so callers keep it in a local variable until they
  // are done with the device.
  auto held = DeviceLock::Acquire({&Handle(kind)}, clock_);
  if (!held) err_ << "quillonctl: device busy: " << Name(kind) << " is held by another program\n";
  return held;
}

int Session::NoDevice() { return Missing("no mouse or receiver found"); }

// A node that may not be opened leaves its device looking absent, so a permission problem is
// reported in place of `what`. Fail is then called for its message alone: its status 1 is dropped
// for the one that stands for missing permission.
int Session::Missing(const std::string& what) {
  if (auto problem = PermissionProblem()) {
    Fail(*problem);
    return kExitNoPermission;
  }
  return Fail(what);
}

// Passes `status` through unless the simulator reports a save error, which turns it into 1. The
// flush comes first, so that the error asked for next includes this last save. With real devices
// nothing happens here.
int Session::CheckSaved(int status) {
  if (simulator_) simulator_->Flush();
  if (simulator_ && !simulator_->SaveError().empty()) {
    return Fail("simulator state not saved: " + simulator_->SaveError());
  }
  return status;
}

int Session::List(const Arguments&) {
  bool any = false;
  for (DeviceKind kind : {DeviceKind::Mouse, DeviceKind::Receiver}) {
    const DeviceHandle& handle = Handle(kind);
    if (!handle.IsValid()) continue;
    any = true;
    const hid::InterfaceInfo& info = handle.Info();
    // With four-digit fields the text comes to 26 characters, as in "tx 1234:5678 release 0100 ",
    // and snprintf cuts anything longer. The path has no such bound and is therefore streamed
    // separately.
    char line[64];
    std::snprintf(line, sizeof line, "%s %04x:%04x release %04x ", Name(kind), info.vendorId, info.productId,
                  info.releaseNumber);
    out_ << line << info.path << '\n';
  }
  if (!any) return NoDevice();
  // One device listed and the other not to be opened: not a silent half list.
  if (auto problem = PermissionProblem()) {
    Fail(*problem);
    return kExitNoPermission;
  }
  return kExitOk;
}

int Session::Read(const Arguments& a) {
  const DeviceKind kind = *a.kind;
  const bool raw = a.flag;
  if (int status = Require(kind)) return status;
  // Kept to the end of the function, so the image is read as a whole without another program's
  // write in between.
  auto held = Hold(kind);
  if (!held) return kExitFailed;
  Image image{};
  const ReadResult read = ReadImageWords(*link_, Handle(kind), kind, image);
  if (!read.ok()) return Fail(std::string("read ") + Name(kind) + " failed: " + DescribeReadResult(read));
  // With --raw the words are printed just as they were read. Otherwise the validity test for this
  // kind of device may first put the defaults in their place, directly in `image`.
  if (!raw) {
    // Whether the defaults were taken goes unsaid: they are what gets printed.
    if (kind == DeviceKind::Mouse) {
      (void)ApplyTxValidityTest(image);
    } else {
      (void)ApplyRxValidityTest(image);
    }
  }
  out_ << FormatImageText(image);
  return CheckSaved(kExitOk);
}

int Session::WriteImage(const Arguments& a) {
  const DeviceKind kind = *a.kind;
  const std::string& file = a.files[0];
  const bool fullCommit = a.flag;
  // CheckWrite accepts the flag for either device, so the pairing with tx is tested here, before
  // the file is read or a device is held.
  if (fullCommit && kind != DeviceKind::Mouse) return Usage("--full-commit applies to tx only");
  std::string error;
  auto text = ReadImageFile(file, &error);
  if (!text) return Fail(error);
  // Read tolerantly, a damaged file would give words of 0; like the window, a tool that writes
  // straight to a device refuses a file that is not 64 four-digit words.
  if (!IsWellFormedImageText(*text)) return Fail(file + ": not an image text file (64 four-digit hex words)");
  // Comes after the tests of the file, so a bad file is reported even when the device is absent,
  // and no device is held for it.
  if (int status = Require(kind)) return status;
  auto held = Hold(kind);
  if (!held) return kExitFailed;
  Image image = ParseImageText(*text);
  Quiet quiet;
  WriteResult result;
  if (kind == DeviceKind::Mouse) {
    // A marker carried in the file is not passed on: WriteTxImage gets this word as 0 whatever the
    // file says. The receiver's image goes on as parsed.
    image[kTxMarkerWord] = 0;
    bool reconfigure = fullCommit;
    result = WriteTxImage(*link_, tx_, image, reconfigure, quiet);
  } else {
    result = WriteRxImage(*link_, rx_, image, quiet);
  }
  if (!result.ok()) {
    // Fail is evaluated first, so its message precedes one about the simulator state. The state is
    // saved after a failed write too, since the attempt may already have changed it.
    return CheckSaved(Fail(std::string("write ") + Name(kind) + " failed: " + DescribeWriteResult(result, Handle(kind))));
  }
  out_ << Name(kind) << ": written and verified, marker set";
  if (kind == DeviceKind::Mouse) out_ << ", " << (fullCommit ? "full" : "plain") << " commit sent";
  out_ << '\n';
  return CheckSaved(kExitOk);
}

int Session::Reset(const Arguments&) {
  if (!tx_.IsValid() && !rx_.IsValid()) return NoDevice();
  // Zeroed, so the image of an absent device stays all zero. The validity flags passed to
  // FactoryResetPath say which device is really there.
  Image tx{}, rx{};
  {
    // The reset path holds the devices for its writes itself.
    std::optional<DeviceLock> heldTx = Hold(DeviceKind::Mouse);
    if (!heldTx) return kExitFailed;
    std::optional<DeviceLock> heldRx = Hold(DeviceKind::Receiver);
    if (!heldRx) return kExitFailed;
    // Both devices are read before either is reset. If the receiver cannot be read, the mouse
    // keeps its settings too, instead of leaving a pair that is half reset.
    for (auto [kind, image] : {std::pair{DeviceKind::Mouse, &tx}, std::pair{DeviceKind::Receiver, &rx}}) {
      if (!Handle(kind).IsValid()) continue;
      // The reset keeps words of the old image; a device that cannot be read is not reset.
      const ReadResult read = ReadImageWords(*link_, Handle(kind), kind, *image);
      if (!read.ok()) return Fail(std::string("reset ") + Name(kind) + " failed: " + DescribeReadResult(read));
    }
  }
  Quiet quiet;
  // The two locks ended with the block above, because FactoryResetPath takes its own. The snapshot
  // gets each image twice, exactly as it was just read.
  const PathResult result =
      FactoryResetPath({*link_, tx_, rx_, tx_.IsValid(), rx_.IsValid()}, WriteSnapshot{tx, rx, tx, rx, false}, quiet);
  // Another program can take a device between the release of the locks above and the hold inside
  // FactoryResetPath; that case ends up here.
  if (result.busy) return Fail("device busy: a device is held by another program");
  bool ok = true;
  for (auto [kind, r] : {std::pair{DeviceKind::Mouse, result.tx}, std::pair{DeviceKind::Receiver, result.rx}}) {
    // A device without a result was not part of the reset, so it gets no line and does not affect
    // the status.
    if (!r) continue;
    if (r->ok()) {
      out_ << Name(kind) << ": factory defaults written\n";
    } else {
      ok = false;
      err_ << "quillonctl: reset " << Name(kind) << " failed: " << DescribeWriteResult(*r, Handle(kind)) << '\n';
    }
  }
  return CheckSaved(ok ? kExitOk : kExitFailed);
}

// Shared by battery and profile. A failure at one device does not stop the other: if the mouse
// answers 3 and the receiver is held elsewhere, "tx: 3" is still printed and the status is 1.
int Session::Query(bool battery) {
  if (!tx_.IsValid() && !rx_.IsValid()) return NoDevice();
  bool ok = true;
  for (DeviceKind kind : {DeviceKind::Mouse, DeviceKind::Receiver}) {
    const DeviceHandle& handle = Handle(kind);
    if (!handle.IsValid()) continue;
    // Local to one turn of the loop, so each device is released before the next is asked.
    auto held = Hold(kind);
    if (!held) {
      ok = false;
      continue;
    }
    const int answer = battery ? link_->QueryBattery(handle, kind == DeviceKind::Mouse) : link_->QueryProfile(handle);
    // Only a negative answer means failure; 0 is printed like any other value.
    if (answer < 0) {
      ok = false;
      err_ << "quillonctl: " << (battery ? "battery" : "profile") << " query of " << Name(kind) << " failed\n";
    } else {
      out_ << Name(kind) << ": " << answer << '\n';
    }
  }
  return CheckSaved(ok ? kExitOk : kExitFailed);
}

int Session::Show(const Arguments& a) {
  if (!tx_.IsValid() && !rx_.IsValid()) return NoDevice();
  SettingsCommands commands(*link_, tx_, rx_, out_, err_);
  const auto settings = commands.Read();
  // Nothing is printed here, since SettingsCommands was given err_ and has already said why.
  if (!settings) return kExitFailed;
  out_ << (a.flag ? FormatSettingsJson(*settings) : FormatSettingsReport(*settings));
  return CheckSaved(kExitOk);
}

// The run of both set and import: their checks leave the same list of changes, and it goes to the
// devices in a single call.
int Session::WriteSettings(const Arguments& a) {
  if (!tx_.IsValid() && !rx_.IsValid()) return NoDevice();
  SettingsCommands commands(*link_, tx_, rx_, out_, err_);
  return CheckSaved(commands.Write(a.changes));
}

int Session::Export(const Arguments& a) {
  const std::string& file = a.files[0];
  if (!tx_.IsValid() && !rx_.IsValid()) return NoDevice();
  SettingsCommands commands(*link_, tx_, rx_, out_, err_);
  const auto settings = commands.Read();
  if (!settings) return kExitFailed;
  // Tested before the file is touched, so a refused export leaves an earlier file of that name as
  // it was.
  if (const std::string refusal = ExportRefusal(*settings); !refusal.empty()) {
    return CheckSaved(Fail(refusal + "; nothing exported"));
  }
  std::string problem;
  // The file is replaced as a whole, so a write that fails midway does not leave a half-written
  // settings file under this name.
  if (!sys::WriteFileAtomically(file, FormatSettingsText(SettingLinesOf(*settings)), sys::Durability::kSynced,
                                &problem)) {
    return Fail(problem);
  }
  return CheckSaved(kExitOk);
}

// Brings both kinds of source into the same form, so that Diff can compare them without knowing
// where they came from.
std::optional<std::vector<SettingLine>> Session::LinesOf(const std::string& source) {
  // The bare word wins over a file of that name; such a file can still be given as "./device".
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
  // CheckDiff has parsed this file once already but kept only its name. A file that has changed or
  // vanished since then is reported here.
  const auto parsed = ReadSettingsFile(source, err_);
  if (!parsed) return std::nullopt;
  std::vector<SettingLine> lines;
  for (const Change& change : parsed->changes) lines.push_back(LineOf(change));
  return lines;
}

int Session::Diff(const Arguments& a) {
  // Any trouble is status 2 here: 1 says that the two differ.
  const auto linesA = LinesOf(a.files[0]);
  // The second side is read only if the first succeeded, so a single cause gives a single message,
  // and an empty linesB stands for trouble on either side.
  const auto linesB = linesA ? LinesOf(a.files[1]) : std::nullopt;
  // kExitUsage is used for its value 2. A missing device or a permission problem met by LinesOf
  // becomes 2 here as well, its own status being dropped.
  if (!linesB || CheckSaved(kExitOk) != kExitOk) return kExitUsage;
  const std::string differences = DiffSettingLines(*linesA, *linesB);
  out_ << differences;
  return differences.empty() ? kExitOk : kExitDiffers;
}

// --- The commands ---

std::span<const Session::Command> Session::Commands() {
  using S = Session;
  // In the order of the usage text.
  static constexpr Command kCommands[] = {
      {"list", &S::NoArguments, &S::List, Devices::kAlways},
      {"read", &S::CheckRead, &S::Read, Devices::kAlways},
      {"write", &S::CheckWrite, &S::WriteImage, Devices::kAlways},
      {"reset", &S::NoArguments, &S::Reset, Devices::kAlways},
      {"battery", &S::NoArguments, &S::Battery, Devices::kAlways},
      {"profile", &S::NoArguments, &S::Profile, Devices::kAlways},
      {"doctor", &S::CheckDoctor, &S::Doctor, Devices::kNone},
      {"plug", &S::CheckPlug, &S::Plug, Devices::kAlways},
      {"unplug", &S::CheckPlug, &S::Unplug, Devices::kAlways},
      {"decode", &S::CheckDecode, &S::Decode, Devices::kNone},
      {"show", &S::CheckShow, &S::Show, Devices::kAlways},
      {"set", &S::CheckSet, &S::WriteSettings, Devices::kAlways},
      {"export", &S::OneFile, &S::Export, Devices::kAlways},
      {"import", &S::CheckImport, &S::WriteSettings, Devices::kAlways},
      {"diff", &S::CheckDiff, &S::Diff, Devices::kWhenNamed},
  };
  // The table is static, so the span stays valid after the return.
  return kCommands;
}

// Needs at least one word, which RunCtl ensures. The order is check, connect, run, so a misused
// command is refused without a device being opened.
int Session::Run() {
  const std::string& name = Words()[0];
  const auto commands = Commands();
  const auto command = std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.name == name; });
  if (command == commands.end()) return Usage("unknown command '" + name + "'");
  Arguments arguments;
  if (int status = (this->*command->check)(arguments)) return status;
  // "diff a.txt device" needs the devices, while "diff a.txt b.txt" does not and so works with
  // nothing plugged in.
  const bool devices =
      command->devices == Devices::kAlways ||
      (command->devices == Devices::kWhenNamed &&
       std::find(arguments.files.begin(), arguments.files.end(), kDeviceSource) != arguments.files.end());
  if (devices) {
    std::string error;
    if (!Connect(error)) return Fail(error);
  }
  return (this->*command->run)(arguments);
}

// --- Checks of the words ---

int Session::NoArguments(Arguments&) {
  // The count includes the command's own name, so 1 means that nothing follows it.
  if (Words().size() != 1) return Usage(Words()[0] + " takes no arguments");
  return kExitOk;
}

int Session::OneFile(Arguments& a) {
  if (Words().size() != 2) return Usage(Words()[0] + " needs one file");
  a.files = {Words()[1]};
  return kExitOk;
}

int Session::DeviceWord(Arguments& a) {
  // The size is tested first because it guards the access to the second word. The assignment
  // inside the condition stores the kind and tests it at once; an unknown word leaves it empty.
  if (Words().size() < 2 || !(a.kind = KindOf(Words()[1]))) return Usage(Words()[0] + " needs tx or rx");
  return kExitOk;
}

int Session::OnlyFlag(std::size_t first, std::string_view flag, Arguments& a) {
  // With no words from `first` on, the loop does not run and the flag stays false. "read tx --raw"
  // starts at index 2 and sets it.
  for (std::size_t i = first; i < Words().size(); ++i) {
    if (Words()[i] != flag) return Usage("unexpected argument '" + Words()[i] + "'");
    a.flag = true;
  }
  return kExitOk;
}

int Session::CheckRead(Arguments& a) {
  if (int status = DeviceWord(a)) return status;
  return OnlyFlag(2, "--raw", a);
}

int Session::CheckWrite(Arguments& a) {
  if (int status = DeviceWord(a)) return status;
  if (Words().size() < 3) return Usage("write needs a file");
  // The file's place is fixed: the third word is taken as its name, and the flag is looked for
  // only after it.
  a.files = {Words()[2]};
  return OnlyFlag(3, "--full-commit", a);
}

int Session::CheckPlug(Arguments& a) {
  const std::string& command = Words()[0];
  if (Words().size() != 2 || !(a.kind = KindOf(Words()[1]))) return Usage(command + " needs tx or rx");
  // A simulator without a state file ends with this process, so a change of presence would have no
  // effect beyond it.
  if (!options_.simulate || options_.statePath.empty()) {
    return Usage(command + " works on a state file: --simulate=STATE");
  }
  return kExitOk;
}

int Session::CheckShow(Arguments& a) { return OnlyFlag(1, "--json", a); }

int Session::CheckSet(Arguments& a) {
  // Only the leading command word is cut off; later ones stay in for the parser. "set rate 500 set
  // light on" arrives as "rate 500 set light on".
  ParsedSettings parsed = ParseSetWords(std::span(Words()).subspan(1));
  if (!parsed.error.empty()) return Refuse(parsed.error);
  a.changes = std::move(parsed.changes);
  return kExitOk;
}

int Session::CheckImport(Arguments& a) {
  if (Words().size() != 2) return Usage("import needs one file");
  // Parsed already in the check, so a bad file is refused with status 2 before any device is
  // looked for. The message has been printed by ReadSettingsFile.
  auto parsed = ReadSettingsFile(Words()[1], err_);
  if (!parsed) return kExitUsage;
  a.changes = std::move(parsed->changes);
  return kExitOk;
}

int Session::CheckDiff(Arguments& a) {
  const auto& w = Words();
  if (w.size() != 3) return Usage("diff needs two settings files, or 'device' for either");
  // Files are checked before any device is touched.
  for (std::size_t i = 1; i < 3; ++i) {
    // The parsed result is dropped, as this is only a test; LinesOf reads the file again for the
    // comparison.
    if (w[i] != kDeviceSource && !ReadSettingsFile(w[i], err_)) return kExitUsage;
  }
  a.files = {w[1], w[2]};
  return kExitOk;
}

int Session::CheckDoctor(Arguments& a) {
  if (int status = NoArguments(a)) return status;
  // The real devices only: a simulated device has no node, rule or seat to look at.
  if (options_.simulate) return Usage("doctor looks at the real devices; leave out --simulate");
  return kExitOk;
}

int Session::CheckDecode(Arguments& a) {
  if (Words().size() != 2) return Usage("decode needs one hexadecimal code");
  std::string_view text = Words()[1];
  // from_chars does not accept the prefix in base 16: it would read the 0 and stop at the x.
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), a.code, 16);
  // All the text has to be used up. "12G" stops at the G and is refused, nine digits such as
  // "100000000" overflow 32 bits and set ec, and a bare "0x" leaves nothing to read.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    return Refuse("'" + Words()[1] + "' is not a 32-bit hexadecimal code");
  }
  return kExitOk;
}

// --- Runs without a device ---

int Session::Doctor(const Arguments&) {
  // A backend of its own, because doctor's table entry skips Connect and backend_ is still null.
  hid::HidrawBackend backend;
  return RunDoctor(backend, hid::CurrentDoctorSetting(), clock_, out_);
}

int Session::Decode(const Arguments& a) {
  // The window shows the switched-off button with an empty caption; a line of its own says more.
  if (a.code == settings::kButtonOff) {
    // The pointer is used without a test, so the menu has to keep an entry for kButtonOffCommand.
    out_ << sys::Translate(std::string(settings::FindMenuFunction(settings::kButtonOffCommand)->text)) << '\n';
    return kExitOk;
  }
  // CheckDecode only made sure that the word is a 32-bit number. Whether it means anything is
  // known here, where an empty caption stands for no such function.
  const std::string caption = sys::Translate(settings::DecodeFunction(a.code));
  if (caption.empty()) return Refuse(Words()[1] + " is no function code a button can hold");
  out_ << caption << '\n';
  return kExitOk;
}

}  // namespace

// For "--trace read tx --raw" this sets trace and leaves the words read, tx and --raw. Arguments
// are taken in order, so --help or --version ends the call at once, unless an unknown option came
// before it.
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
      // "--simulate=" with nothing after it leaves the path empty and so acts like a plain
      // --simulate.
      options.statePath = arg.substr(std::string("--simulate=").size());
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--help" || arg == "-h") {
      out << kUsageText;
      return kExitOk;
    } else if (arg == "--version") {
      out << "quillonctl " << build_info::kVersion << '\n';
      return kExitOk;
    } else if (arg.starts_with("-")) {
      err << "quillonctl: unknown option '" << arg << "'\n" << kUsageText;
      return kExitUsage;
    } else {
      options.words.push_back(arg);
    }
  }
  // Past this point there is a first word, on which both the search below and Session::Run depend.
  if (options.words.empty()) {
    err << kUsageText;
    return kExitUsage;
  }
  // "COMMAND --help" helps rather than refuse the option.
  const auto& words = options.words;
  // Starts after the command and looks at every later word, so help wins before the command's own
  // check sees any of them.
  if (std::find_if(words.begin() + 1, words.end(), [](const std::string& w) { return w == "--help" || w == "-h"; }) !=
      words.end()) {
    out << kUsageText;
    return kExitOk;
  }
  Session session(options, out, err, clock);
  return session.Run();
}

}  // namespace device
