#pragma once
// The program in front under GNOME Shell on Wayland: the shell tells no other program which
// window has the focus, but runs extensions. Ours (packaging/gnome-shell/) follows
// global.display's focus-window and calls our FrontReportObject with each focused window's
// class, title and pid, and with the window in front whenever our bus name appears.
//
// The shell loads extensions as ES modules from 45 on and through `imports` before, so the
// extension is shipped in both forms under two ids, each listing the shell versions it serves.
// At start the monitor reads the shell's version (org.gnome.Shell's ShellVersion), picks the
// id that fits and asks the shell whether it is enabled (org.gnome.Shell.Extensions
// GetExtensionInfo); when it is not, Problem() names the command that enables it, which the
// monitor says once, and the tip shows until the shell reports it enabled
// (ExtensionStateChanged).

#include <memory>

#include "platform/focus/FrontReportObject.h"

namespace focus {

class GnomeFrontSource final : public FrontProgramSource {
public:
  struct ExtensionIds {
    std::string modules;  // GNOME Shell 45 and later
    std::string imports;  // GNOME Shell 43 and 44
  };
  // The id of the form that fits a shell of `version` ("43.9", "46.0").
  static const std::string& IdFor(const ExtensionIds& ids, const std::string& version);

  static std::unique_ptr<GnomeFrontSource> Make(const std::string& busName, const ExtensionIds& ids, Changed changed,
                                                const sys::TraceChannel& trace, std::string* problem);
  ~GnomeFrontSource() override { object_.Stop(); }

  std::string Desktop() const override { return "GNOME Shell"; }
  FrontAnswer Front() override;
  std::string Problem() const override;

private:
  GnomeFrontSource(const std::string& busName, const sys::TraceChannel& trace);
  static int OnStateChanged(sd_bus_message* m, void* userdata, sd_bus_error* error);
  void SetEnabled(bool enabled);

  std::string id_;
  std::atomic<bool> enabled_{false};
  Changed changed_;
  dbus::SlotPtr stateWatch_;
  FrontReportObject object_;
};

}  // namespace focus
