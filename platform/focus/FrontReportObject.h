#pragma once
// The monitor's object on the session bus, which a compositor calls from the inside (KWin
// through the script we load into it, GNOME Shell through our extension) each time another
// window comes to the front:
//
//   bus name   the program's own (the monitor's: example.quillon.Brennic)
//   object     /example/quillon/Focus             (the names are set in DesktopNames.h)
//   interface  example.quillon.Focus
//   method     WindowFocused(s appId, s title, i pid, i xWindow) -> ()
//              appId: the Wayland application id or the X window's class; pid 0 when not
//              known; xWindow: the X window of an X program, 0 for a native one. All empty and
//              0: no window is in front.
//
// Only the compositor may call it: the sender must be the connection that owns the
// compositor's own name on the bus (org.kde.KWin, org.gnome.Shell), so another program of the
// session cannot steer the profile; anyone else is refused with
// org.freedesktop.DBus.Error.AccessDenied and changes nothing. The owner is learnt once when
// the object opens and followed through NameOwnerChanged for that one name.
//
// The connection is its own (not the tray's) and runs on a thread of its own that sleeps in
// poll() until the bus has something: nothing wakes it while no window changes.

#include <atomic>
#include <string>

#include "DesktopNames.h"

#include "platform/dbus/BusPtr.h"
#include "platform/focus/FrontProgram.h"
#include "platform/sys/FdWatcher.h"
#include "platform/sys/Trace.h"

namespace focus {

class FrontReportObject {
public:
  static constexpr const char* kPath = desktop_names::kFocusPath;
  static constexpr const char* kInterface = desktop_names::kFocusInterface;
  static constexpr const char* kMethod = desktop_names::kFocusMethod;

  // `busName`: ours to take; `compositorName`: the bus name the compositor owns; `desktop`
  // names it in what is said.
  FrontReportObject(std::string busName, std::string compositorName, std::string desktop,
                    const sys::TraceChannel& trace);
  ~FrontReportObject();
  FrontReportObject(const FrontReportObject&) = delete;
  FrontReportObject& operator=(const FrontReportObject&) = delete;

  // Connects to the session bus, takes the bus name, serves the object and learns which
  // connection is the compositor's. False, with the reason, when any of it fails (no bus, no
  // compositor on it, the name taken).
  [[nodiscard]] bool Open(std::string* problem);
  // The connection, for the source's own calls while the object is not listening (before
  // Listen, after Stop): one thread at a time.
  sd_bus* Bus() const { return bus_.get(); }
  // The compositor's connection (its unique name).
  std::string Compositor() const;

  // Hears the bus on the object's thread from now on; `changed` runs there after each report
  // taken and when the compositor leaves the bus.
  [[nodiscard]] bool Listen(FrontProgramSource::Changed changed, std::string* problem);
  // Ends the thread; the connection stays open for Bus().
  void Stop();

  FrontAnswer Last() const { return last_.Get(); }

private:
  static int OnWindowFocused(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error* error);
  static int OnDisconnected(sd_bus_message* m, void* userdata, sd_bus_error* error);
  void Lose(const std::string& why);

  const std::string busName_;
  const std::string compositorName_;
  const std::string desktop_;
  const sys::TraceChannel& trace_;
  dbus::EventPtr loop_;
  dbus::BusPtr bus_;
  dbus::SlotPtr object_, ownerWatch_, disconnectWatch_;
  mutable std::mutex peerMutex_;
  std::string peer_;  // the compositor's unique name; "" once it has gone
  LastHeard last_;
  FrontProgramSource::Changed changed_;
  std::atomic<bool> lostSaid_{false};
  sys::FdWatcher watcher_;
};

}  // namespace focus
