#pragma once
// GNOME's pointer settings through GSettings, schema org.gnome.desktop.peripherals.mouse:
//   speed          double −1..1   pointer speed (PointerScales.h)
//   accel-profile  'default' | 'flat' | 'adaptive'
//   double-click   int, ms
//   left-handed    bool           swapped buttons
// GNOME keeps no wheel lines or characters: those stay in our own settings.
//
// GIO is loaded (dlopen) at the first read or write, not at start: a program that never shows
// its pointer settings in a GNOME session never loads it. GIO chooses its settings backend as
// it always does (dconf in a session, GSETTINGS_BACKEND=keyfile or memory in tests). With the
// keyfile backend, whose file GLib could not read (GIO then holds only defaults and would write
// back nothing else), the store reads nothing and writes nothing, and says so once.
// Used from one thread at a time.

#include <memory>
#include <string>

#include "platform/pointer/DesktopPointerStore.h"
#include "platform/sys/Trace.h"

namespace pointer {

class GSettingsPointerStore final : public DesktopPointerStore {
public:
  static constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";

  explicit GSettingsPointerStore(const sys::TraceChannel& trace);
  ~GSettingsPointerStore() override;

  std::string_view Name() const override { return "GNOME"; }
  bool CanHold(PointerSetting setting, int value) const override;
  bool AppliedBySession() const override { return true; }
  PointerValues Read() override;
  [[nodiscard]] bool Write(const PointerValues& values) override;

private:
  struct Settings;
  // The schema's settings, made at the first use; null (said once) when GIO or the schema is
  // missing.
  Settings* Open();
  // False (said once while it lasts) when GIO's backend could not read the file it writes.
  bool Trusted(const Settings& s);

  const sys::TraceChannel& trace_;
  std::string keyfileProblem_;
  bool opened_ = false;
  std::unique_ptr<Settings> settings_;
};

}  // namespace pointer
