#pragma once
// The program in front under a wlroots compositor that does not speak sway's IPC: its list of
// toplevels (zwlr_foreign_toplevel_manager_v1, on our own connection to $WAYLAND_DISPLAY), in
// which the window in front is the one whose state says "activated". The list names a window by
// its title and application id only, never its process: the application id then stands for
// the program's name (FrontWindow::appIdNamesProgram), a weaker match, since an id is often
// but not always the executable's name ("firefox", but "org.gnome.Nautilus"). An X program's
// id is its window class. Where the display's active X window (Xwayland's, which wlroots
// keeps) is the window in front by its title, it is known by its process, as on X11.
//
// A thread of its own sleeps on the connection; the compositor's end (the connection breaks)
// is said once and the answer is unknown from then on.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/focus/FrontProgram.h"
#include "platform/sys/FdWatcher.h"
#include "platform/sys/Trace.h"

struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace focus {

class ToplevelFrontSource final : public FrontProgramSource {
public:
  // Null, with the reason, when there is no Wayland display or it offers no list of toplevels.
  static std::unique_ptr<ToplevelFrontSource> Make(Changed changed, const sys::TraceChannel& trace,
                                                   std::string* problem);
  ~ToplevelFrontSource() override;

  std::string Desktop() const override { return "the compositor's list of windows"; }
  FrontAnswer Front() override;

  // One window of the list, as the compositor last described it (after its "done").
  struct Toplevel;

private:
  ToplevelFrontSource(wl_display* display, Changed changed, const sys::TraceChannel& trace);
  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
  static void OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1* manager,
                         zwlr_foreign_toplevel_handle_v1* handle);
  static void OnFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager);
  // A window's description is whole: it may have come to the front or left it.
  void Described(Toplevel& toplevel);
  void Closed(Toplevel& toplevel);
  void Readable();
  void Tell(std::optional<FrontWindow> window);

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
  Changed changed_;
  const sys::TraceChannel& trace_;
  // The listening thread's (and Make's, before it starts).
  std::vector<std::unique_ptr<Toplevel>> toplevels_;
  Toplevel* front_ = nullptr;
  bool lost_ = false;
  LastHeard last_;
  sys::FdWatcher watcher_;
};

}  // namespace focus
