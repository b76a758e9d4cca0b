/*
 * Follows the compositor's window list and remembers which window is activated. In Make, OnGlobal
 * binds the manager, whose events create one Toplevel per window. A window's events collect in its
 * pending fields until "done", when Described decides whether front_ changes and Tell stores the
 * answer and calls changed_. Make runs these callbacks itself during its roundtrips; afterwards
 * Readable runs them on the watcher's thread. Front() then tries to improve the stored answer with
 * the X display's.
 */
#include "platform/focus/ToplevelFrontSource.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/focus/DisplayFrontSource.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace focus {

namespace {

// The newest version whose events the listener below handles all of.
constexpr std::uint32_t kManagerVersion = 3;

}  // namespace

// libwayland keeps this object's address as the listener's data, so it must not move. toplevels_
// holds it through a unique_ptr, which keeps the address when the vector grows.
struct ToplevelFrontSource::Toplevel {
  Toplevel(ToplevelFrontSource* s, zwlr_foreign_toplevel_handle_v1* h) : source(s), handle(h) {}
  ToplevelFrontSource* source;
  zwlr_foreign_toplevel_handle_v1* handle;
  // What the events since the last "done" said; taken whole at "done".
  std::string title, appId;
  bool activated = false;
  // Never reset between two "done" events, since the compositor sends just what changed. After a
  // new title and "done", the application id and the activated flag are still those from before.
  std::string pendingTitle, pendingAppId;
  bool pendingActivated = false;

  FrontWindow Window() const {
    return FrontWindow{.pid = 0, .appId = appId, .title = title, .xWindow = 0, .appIdNamesProgram = true};
  }
  static void Done(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->title = toplevel->pendingTitle;
    toplevel->appId = toplevel->pendingAppId;
    toplevel->activated = toplevel->pendingActivated;
    toplevel->source->Described(*toplevel);
  }
  static void Closed(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* toplevel = static_cast<Toplevel*>(data);
    // This destroys `toplevel`; nothing may touch it afterwards.
    toplevel->source->Closed(*toplevel);
  }
};

namespace {

using Toplevel = ToplevelFrontSource::Toplevel;

void OnTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
  static_cast<Toplevel*>(data)->pendingTitle = title ? title : "";
}
void OnAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
  static_cast<Toplevel*>(data)->pendingAppId = appId ? appId : "";
}
// Does nothing, but has to be in the listener: libwayland aborts the program when an event arrives
// for an empty entry.
void OnOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void OnParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}
void OnState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
  // The event carries the whole set of states, so one without "activated", even an empty one,
  // means the window is not in front.
  bool activated = false;
  const auto* state = static_cast<const std::uint32_t*>(states->data);
  // `size` counts bytes: 8 bytes are two states.
  for (std::size_t i = 0; i < states->size / sizeof *state; ++i) {
    activated |= state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
  }
  static_cast<Toplevel*>(data)->pendingActivated = activated;
}

}  // namespace

namespace {

// Must outlive the handles, because libwayland keeps the pointer and copies nothing.
const zwlr_foreign_toplevel_handle_v1_listener kToplevelListener = {
    .title = OnTitle,
    .app_id = OnAppId,
    .output_enter = OnOutput,
    .output_leave = OnOutput,
    .state = OnState,
    .done = Toplevel::Done,
    .closed = Toplevel::Closed,
    .parent = OnParent,
};

}  // namespace

std::unique_ptr<ToplevelFrontSource> ToplevelFrontSource::Make(Changed changed, const sys::TraceChannel& trace,
                                                               std::string* problem) {
  wl_display* display = ::wl_display_connect(nullptr);
  if (!display) {
    *problem = std::string("no Wayland display: ") + std::strerror(errno);
    return nullptr;
  }
  // The source now owns the connection, and its destructor disconnects on the failures below.
  std::unique_ptr<ToplevelFrontSource> source(new ToplevelFrontSource(display, std::move(changed), trace));
  static const wl_registry_listener kRegistryListener = {.global = &ToplevelFrontSource::OnGlobal,
                                                         .global_remove = [](void*, wl_registry*, std::uint32_t) {}};
  // Two roundtrips follow because the manager is bound while the first one runs; its windows can
  // be announced only after that.
  source->registry_ = ::wl_display_get_registry(display);
  ::wl_registry_add_listener(source->registry_, &kRegistryListener, source.get());
  // The globals, then the windows there now with their descriptions.
  if (::wl_display_roundtrip(display) < 0 || !source->manager_ || ::wl_display_roundtrip(display) < 0) {
    *problem = source->manager_ ? "the Wayland display broke"
                                : "the compositor offers no list of windows (zwlr_foreign_toplevel_manager_v1)";
    return nullptr;
  }
  // Without an activated window no Tell has given last_ an answer, so "nothing in front" is said
  // here. changed_ can therefore run inside Make, before the caller has the source.
  if (!source->front_) source->Tell(std::nullopt);
  // Started last, so that the roundtrips above and the watcher's thread do not run events at the
  // same time.
  if (!source->watcher_.Start(::wl_display_get_fd(display), [s = source.get()] { s->Readable(); })) {
    *problem = source->watcher_.LastError();
    return nullptr;
  }
  return source;
}

ToplevelFrontSource::ToplevelFrontSource(wl_display* display, Changed changed, const sys::TraceChannel& trace)
    : display_(display), changed_(std::move(changed)), trace_(trace) {}

ToplevelFrontSource::~ToplevelFrontSource() {
  // The thread goes first, as it uses all that is destroyed below; the connection goes last, as
  // the proxies belong to it. manager_ and registry_ may be null when Make failed early.
  watcher_.Stop();
  for (const auto& toplevel : toplevels_) ::zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
  if (manager_) ::zwlr_foreign_toplevel_manager_v1_destroy(manager_);
  if (registry_) ::wl_registry_destroy(registry_);
  ::wl_display_disconnect(display_);
}

void ToplevelFrontSource::OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                                   std::uint32_t version) {
  auto* self = static_cast<ToplevelFrontSource*>(data);
  // Runs once for each global the compositor has; the first manager is taken and the rest are
  // passed over.
  if (self->manager_ || std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0) return;
  // A compositor that offers version 2 gets 2, one that offers 5 gets 3: binding above the offer
  // is a protocol error, and above 3 there could be events that the listener has no entry for.
  self->manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(::wl_registry_bind(
      registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, kManagerVersion)));
  static const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {
      .toplevel = &ToplevelFrontSource::OnToplevel, .finished = &ToplevelFrontSource::OnFinished};
  ::zwlr_foreign_toplevel_manager_v1_add_listener(self->manager_, &kManagerListener, self);
}

void ToplevelFrontSource::OnToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                                     zwlr_foreign_toplevel_handle_v1* handle) {
  auto* self = static_cast<ToplevelFrontSource*>(data);
  // The record comes before the listener, which needs its address; the window's own events follow
  // later.
  self->toplevels_.push_back(std::make_unique<Toplevel>(self, handle));
  ::zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, self->toplevels_.back().get());
}

void ToplevelFrontSource::OnFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
  auto* self = static_cast<ToplevelFrontSource*>(data);
  // Just noted: Readable sees it when the dispatch returns and tells the loss there.
  self->lost_ = true;
}

// The order of two windows' descriptions does not matter. If the new one comes first, front_
// already points to it and the old one's "not activated" is ignored. If the old one comes first,
// nothing is in front until the new one follows. A new title of the front window is told as well.
void ToplevelFrontSource::Described(Toplevel& toplevel) {
  if (toplevel.activated) {
    front_ = &toplevel;
    Tell(toplevel.Window());
  } else if (front_ == &toplevel) {
    front_ = nullptr;  // a window that comes to the front has a description of its own
    Tell(std::nullopt);
  }
}

void ToplevelFrontSource::Closed(Toplevel& toplevel) {
  if (front_ == &toplevel) {
    // Cleared before the record is freed, or front_ would dangle and could match a later window at
    // the same address.
    front_ = nullptr;
    Tell(std::nullopt);
  }
  ::zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
  // Frees the record, so `toplevel` is invalid from here on; its handle had to be destroyed
  // before.
  std::erase_if(toplevels_, [&](const auto& t) { return t.get() == &toplevel; });
}

void ToplevelFrontSource::Tell(std::optional<FrontWindow> window) {
  // Stored first, so that a listener calling Front() from changed_ sees this window.
  last_.Set(std::move(window));
  if (changed_) changed_();
}

void ToplevelFrontSource::Readable() {
  if (lost_) return;
  // The descriptor is readable: this reads what came and runs its events without waiting.
  if (::wl_display_dispatch(display_) < 0 || lost_) {
    // Reached on a broken connection and also when OnFinished ran during a dispatch that went
    // well; the check at the top keeps it from being told again.
    lost_ = true;
    last_.Lose("the compositor has ended");
    trace_.Diagnostic(
        "the compositor has ended: the program in front is no longer known, profiles are not "
        "switched by it");
    if (changed_) changed_();
    return;
  }
  (void)::wl_display_flush(display_);  // the handles let go of; a full buffer sends with the next
}

FrontAnswer ToplevelFrontSource::Front() {
  FrontAnswer answer = last_.Get();
  // Unknown or nothing in front: the X display is not asked, as its active window could be a stale
  // one.
  if (!answer.window) return answer;
  // An X program in front is the display's active window too, which tells its process.
  FrontAnswer x = DisplayFrontSource().Front();
  // The title is the link between the two lists. If both say "Notes" and X knows the process, X's
  // answer is used; if the titles differ, a Wayland window is taken to be in front and the list's
  // answer stays.
  if (x.window && x.window->pid > 0 && x.window->title == answer.window->title) return x;
  return answer;
}

}  // namespace focus
