/*
 * Translates pointer values to and from the text keys of two INI files, one for speed,
 * acceleration profile and button order, the other for double-click time and wheel lines. Read and
 * Write load a file anew on each call, so no setting is cached between them. Write edits the
 * loaded copy, saves it, and signals the running programs only when no save has failed. With an
 * empty configuration folder Read returns nothing and Write fails.
 */
#include "platform/pointer/KdePointerStore.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "platform/sys/IniFile.h"
#include "platform/pointer/PointerScales.h"
#include "platform/sys/SdBus.h"
#include "platform/sys/SettingsFolder.h"

namespace pointer {

namespace {

constexpr const char* kMouseGroup = "Mouse";
constexpr const char* kSpeedKey = "XLbInptPointerAcceleration";
constexpr const char* kFlatKey = "XLbInptAccelProfileFlat";
constexpr const char* kLeftHandedKey = "XLbInptLeftHanded";
constexpr const char* kGlobalGroup = "KDE";
constexpr const char* kDoubleClickKey = "DoubleClickInterval";
constexpr const char* kWheelLinesKey = "WheelScrollLines";

const char* KdeBool(bool value) { return value ? "true" : "false"; }

}  // namespace

KdePointerStore::KdePointerStore(std::filesystem::path configHome, const sys::TraceChannel& trace)
    : home_(std::move(configHome)), trace_(trace) {}

std::filesystem::path KdePointerStore::DefaultConfigHome() {
  // A relative or empty value fails the first-character test and falls through to HOME.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::filesystem::path(home) / ".config";
  return {};
}

bool KdePointerStore::CanHold(PointerSetting setting, int value) const {
  switch (setting) {
    case PointerSetting::kSpeed:
    case PointerSetting::kAcceleration:
    case PointerSetting::kButtonsSwapped: return true;
    case PointerSetting::kDoubleClickTime:
    // Write and Read apply the same test, so 0 and negative numbers pass in neither direction.
    case PointerSetting::kWheelScrollLines: return value > 0;
    case PointerSetting::kWheelScrollChars: return false;
  }
  return false;
}

PointerValues KdePointerStore::Read() {
  PointerValues v;
  if (home_.empty()) return v;
  const sys::IniFile input = sys::IniFile::Load(home_ / kInputFile);
  if (auto text = input.Get(kMouseGroup, kSpeedKey)) {
    // Text that is not wholly a number leaves the speed empty instead of guessing one; "0.5" reads
    // as 15.
    if (auto value = ParseKdeNumber(*text)) v.speed = SpeedOfLibinput(*value);
  }
  // KDE's default profile, when the flag is missing, is adaptive.
  const auto flat = input.Get(kMouseGroup, kFlatKey);
  if (!flat) {
    v.accelerated = true;
  } else if (auto isFlat = ParseKdeBool(*flat)) {
    // The key says flat, our value says accelerated, so the flag is inverted here and again in
    // Write. Text that is no known boolean leaves the value empty, unlike a missing flag.
    v.accelerated = !*isFlat;
  }
  if (auto text = input.Get(kMouseGroup, kLeftHandedKey)) v.swapped = ParseKdeBool(*text);

  const sys::IniFile globals = sys::IniFile::Load(home_ / kGlobalsFile);
  // The fallback 0 fails the test just as a stored 0 does, so a missing key and an unusable one
  // both read as nothing.
  if (const int ms = globals.GetInt(kGlobalGroup, kDoubleClickKey, 0); ms > 0) v.doubleClickMs = ms;
  if (const int lines = globals.GetInt(kGlobalGroup, kWheelLinesKey, 0); lines > 0) v.wheelLines = lines;
  return v;
}

bool KdePointerStore::Write(const PointerValues& v) {
  std::string problem;
  // An empty folder skips the second call and leaves `problem` empty, which is how the message
  // below tells the two failures apart.
  if (home_.empty() || !sys::PrepareSettingsFolder(home_, &problem)) {
    trace_.Diagnostic("KDE pointer settings not written: " +
                      (problem.empty() ? std::string("no configuration folder (HOME unset)") : problem));
    return false;
  }
  const auto change = [&](const char* file, auto edit) {
    // The edit starts from what the file holds now, not from an earlier Read, so keys changed
    // since then are kept.
    sys::IniFile ini = sys::IniFile::Load(home_ / file);
    edit(ini);
    if (ini.Save(&problem)) return true;
    trace_.Diagnostic("KDE pointer settings not written: " + problem);
    return false;
  };
  bool written = true;
  if (v.speed || v.accelerated || v.swapped) {
    // `&=` does not short-circuit: the second file is still tried after the first one failed, and
    // one failure is enough to make the result false.
    written &= change(kInputFile, [&](sys::IniFile& ini) {
      if (v.speed) ini.SetString(kMouseGroup, kSpeedKey, KdeNumber(LibinputSpeedOf(*v.speed)));
      if (v.accelerated) ini.SetString(kMouseGroup, kFlatKey, KdeBool(!*v.accelerated));
      if (v.swapped) ini.SetString(kMouseGroup, kLeftHandedKey, KdeBool(*v.swapped));
    });
  }
  const bool doubleClick = v.doubleClickMs && *v.doubleClickMs > 0;
  const bool lines = v.wheelLines && *v.wheelLines > 0;
  if (doubleClick || lines) {
    written &= change(kGlobalsFile, [&](sys::IniFile& ini) {
      if (doubleClick) ini.SetInt(kGlobalGroup, kDoubleClickKey, *v.doubleClickMs);
      if (lines) ini.SetInt(kGlobalGroup, kWheelLinesKey, *v.wheelLines);
    });
  }
  if (written) (void)NotifyChange();  // without a bus, KDE's programs read the files when they start
  return written;
}

bool KdePointerStore::NotifyChange() const {
  std::string problem;
  const sys::SdBus* sd = sys::SdBus::Load(&problem);
  if (!sd) {
    trace_.Line("KDE settings written; no reload signal: " + problem);
    return false;
  }
  sd_bus* bus = nullptr;
  if (const int rc = sd->bus_open_user(&bus); rc < 0) {
    trace_.Line(std::string("KDE settings written; no reload signal: no session bus (") + std::strerror(-rc) + ")");
    return false;
  }
  // "ii" announces two int32 arguments to a variadic call, so both constants must stay plain ints.
  const int rc = sd->bus_emit_signal(bus, kSignalPath, kSignalInterface, kSignalMember, "ii", kSettingsChanged, kMouseSettings);
  if (rc >= 0) (void)sd->bus_flush(bus);  // a failed flush leaves the programs with the files, as without a bus
  // Released before rc is examined, so the failure return below does not leak the connection.
  sd->bus_flush_close_unref(bus);
  if (rc < 0) {
    trace_.Diagnostic(std::string("KDE reload signal not sent: sd_bus_emit_signal: ") + std::strerror(-rc));
    return false;
  }
  return true;
}

}  // namespace pointer
