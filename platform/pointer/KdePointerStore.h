#pragma once
// KDE's pointer settings: the keys its mouse settings module writes, in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config):
//   kcminputrc  [Mouse] XLbInptPointerAcceleration  −1..1  pointer speed (PointerScales.h)
//                       XLbInptAccelProfileFlat     bool   true = no acceleration
//                       XLbInptLeftHanded           bool   swapped buttons
//   kdeglobals  [KDE]   DoubleClickInterval         ms
//                       WheelScrollLines            lines per notch, 1 or more
// After a write it sends the signal KDE's programs reload these settings on, when a session bus
// is there: path /KGlobalSettings, interface org.kde.KGlobalSettings, member notifyChange,
// arguments (int32 3 = settings changed, int32 0 = the mouse settings).
// KDE keeps no page-wise scrolling and no wheel characters: those stay in our own settings.
// Plasma reads kcminputrc when the session starts, so the live change also goes to the display.
// Its Wayland session keeps per-device groups ([Libinput][vendor][product][name]) that are not
// written here.
//
// A write changes only the lines of its keys and replaces the file atomically. It takes no lock
// file: KDE's own "<file>.lock" follows another protocol, and one of ours left beside the file
// would look to it like a lock of a program that died.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/pointer/DesktopPointerStore.h"
#include "platform/sys/Trace.h"

namespace pointer {

class KdePointerStore final : public DesktopPointerStore {
public:
  static constexpr const char* kInputFile = "kcminputrc";
  static constexpr const char* kGlobalsFile = "kdeglobals";
  static constexpr const char* kSignalPath = "/KGlobalSettings";
  static constexpr const char* kSignalInterface = "org.kde.KGlobalSettings";
  static constexpr const char* kSignalMember = "notifyChange";
  static constexpr int kSettingsChanged = 3;
  static constexpr int kMouseSettings = 0;

  // `configHome` is the user's configuration folder (DefaultConfigHome()).
  KdePointerStore(std::filesystem::path configHome, const sys::TraceChannel& trace);

  // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty without either.
  static std::filesystem::path DefaultConfigHome();

  std::string_view Name() const override { return "KDE"; }
  bool CanHold(PointerSetting setting, int value) const override;
  bool AppliedBySession() const override { return false; }
  PointerValues Read() override;
  [[nodiscard]] bool Write(const PointerValues& values) override;

private:
  // Sends the reload signal on the session bus; false (said in the trace) without one.
  bool NotifyChange() const;

  std::filesystem::path home_;
  const sys::TraceChannel& trace_;
};

}  // namespace pointer
