/*
 * Serves one method on a session-bus connection of its own and keeps the last window reported
 * through it. Open connects, learns who may report and takes the bus name; Listen then ties the
 * connection to the event loop and hands that loop to the watcher's thread, where the callbacks
 * run from then on. They replace the last answer first and call changed_ afterwards. The peer's
 * name and the last answer are read from other threads too, so each has a lock.
 */
#include "platform/focus/FrontReportObject.h"

#include <cstdint>

namespace focus {

namespace {

using dbus::Sd;

// A bus that does not answer within this is not one to wait for at start.
constexpr std::uint64_t kCallTimeoutUs = 1'000'000;

const sd_bus_vtable* VTable(sd_bus_message_handler_t handler) {
  // Built once, at the first call, and kept for the rest of the run, because sd-bus goes on using
  // the table after the object is added. A later call gets the same table whatever handler it
  // passes.
  static const sd_bus_vtable table[] = {
      Sd().VTableStart(),
      SD_BUS_METHOD(FrontReportObject::kMethod, "ssii", "", handler, 0),
      SD_BUS_VTABLE_END};
  return table;
}

}  // namespace

FrontReportObject::FrontReportObject(std::string busName, std::string compositorName, std::string desktop,
                                     const sys::TraceChannel& trace)
    : busName_(std::move(busName)),
      compositorName_(std::move(compositorName)),
      desktop_(std::move(desktop)),
      trace_(trace) {}

// The thread has to end before the members go, since its callbacks reach them through the `this`
// given to the slots.
FrontReportObject::~FrontReportObject() { Stop(); }

bool FrontReportObject::Open(std::string* problem) {
  if (!sys::SdBus::Load(problem)) return false;
  sd_event* loop = nullptr;
  if (Sd().event_new(&loop) < 0) {
    *problem = "no event loop for the session bus";
    return false;
  }
  loop_.reset(loop);
  sd_bus* raw = nullptr;
  if (Sd().bus_open_user(&raw) < 0) {
    *problem = "no session bus";
    return false;
  }
  bus_.reset(raw);
  sd_bus* bus = bus_.get();
  (void)Sd().bus_set_method_call_timeout(bus, kCallTimeoutUs);  // the library's 25 s otherwise

  // Followed before it is asked for, so an owner that changes in between is not missed. Only
  // this one name's changes are sent to us: the session's other programs come and go unheard.
  const std::string rule = "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                           "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
                           compositorName_ + "'";
  sd_bus_slot* slot = nullptr;
  if (Sd().bus_add_match(bus, &slot, rule.c_str(), &FrontReportObject::OnOwnerChanged, this) < 0) {
    *problem = "the session bus refused to pass on " + desktop_ + "'s coming and going";
    return false;
  }
  ownerWatch_.reset(slot);
  slot = nullptr;
  // sd-bus raises this signal itself when the connection ends. Open goes on without it, while a
  // failed owner match above ends Open.
  if (Sd().bus_match_signal(bus, &slot, nullptr, "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local",
                            "Disconnected", &FrontReportObject::OnDisconnected, this) >= 0)
    disconnectWatch_.reset(slot);

  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const char* owner = nullptr;
  int r = Sd().bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "GetNameOwner", &error, &reply, "s", compositorName_.c_str());
  // Owned before the result is checked, so each return frees it. `owner` points into this message,
  // which therefore has to live until peer_ has its copy.
  dbus::MessagePtr owned(reply);
  Sd().bus_error_free(&error);
  if (r < 0 || Sd().bus_message_read(reply, "s", &owner) < 0 || !owner) {
    *problem = desktop_ + " is not on the session bus (no " + compositorName_ + ")";
    return false;
  }
  {
    std::lock_guard lock(peerMutex_);
    peer_ = owner;
  }
  slot = nullptr;
  if (Sd().bus_add_object_vtable(bus, &slot, kPath, kInterface, VTable(&FrontReportObject::OnWindowFocused), this) <
      0) {
    *problem = "the object could not be served";
    return false;
  }
  object_.reset(slot);
  // Asked for last, so whoever waits for the name to appear finds the object already served. With
  // no flags the call neither queues for the name nor takes it over: an owned name is a failure.
  if (r = Sd().bus_request_name(bus, busName_.c_str(), 0); r < 0) {
    *problem = "the bus name " + busName_ + " is taken";
    return false;
  }
  return true;
}

std::string FrontReportObject::Compositor() const {
  // A copy made under the lock, since the bus thread may replace peer_ at any time.
  std::lock_guard lock(peerMutex_);
  return peer_;
}

bool FrontReportObject::Listen(FrontProgramSource::Changed changed, std::string* problem) {
  // Set before the bus is attached, because the first pass below can already run a callback that
  // calls it.
  changed_ = std::move(changed);
  if (Sd().bus_attach_event(bus_.get(), loop_.get(), SD_EVENT_PRIORITY_NORMAL) < 0) {
    *problem = "the session bus could not be heard";
    return false;
  }
  // Until a pass finds nothing: each pass arms the loop's descriptor for what comes next, the
  // first one included, which also serves what came before anyone listened.
  auto run = [loop = loop_.get()] {
    // With a timeout of 0 a pass never sleeps; an error ends the loop just as an idle pass does.
    while (Sd().event_run(loop, 0) > 0) {
    }
  };
  // Runs on the caller's thread and is over before the watcher starts, so two threads never run
  // the loop at once.
  run();
  const bool started = watcher_.Start(Sd().event_get_fd(loop_.get()), run);
  if (!started) {
    *problem = watcher_.LastError();
    Sd().bus_detach_event(bus_.get());
  }
  return started;
}

void FrontReportObject::Stop() {
  // The thread ends first: only then may this thread touch the connection, both to detach it and
  // for later calls through Bus(). bus_ is null when Open failed early, and the destructor comes
  // here then too.
  watcher_.Stop();
  if (bus_) Sd().bus_detach_event(bus_.get());
}

int FrontReportObject::OnWindowFocused(sd_bus_message* m, void* userdata, sd_bus_error* error) {
  auto* self = static_cast<FrontReportObject*>(userdata);
  const char* sender = Sd().bus_message_get_sender(m);
  {
    std::lock_guard lock(self->peerMutex_);
    // The bus itself writes the sender's unique name into the message, so a caller cannot choose
    // it. While peer_ is empty, with no compositor on the bus, everyone is refused.
    if (!sender || self->peer_.empty() || self->peer_ != sender) {
      return Sd().bus_error_setf(error, SD_BUS_ERROR_ACCESS_DENIED, "only %s tells which window is in front",
                                 self->compositorName_.c_str());
    }
  }
  const char* appId = nullptr;
  const char* title = nullptr;
  std::int32_t pid = 0, xWindow = 0;
  if (int r = Sd().bus_message_read(m, "ssii", &appId, &title, &pid, &xWindow); r < 0) return r;
  std::optional<FrontWindow> window;
  // ("", "", -1, 0) counts as no window in front; ("xterm", "", -1, 7) is a window with pid 0 and
  // xWindow 7, whose process ResolveXClient can still look up.
  if (*appId || *title || pid > 0 || xWindow != 0) {
    window = FrontWindow{.pid = pid > 0 ? pid : 0,
                         .appId = appId,
                         .title = title,
                         .xWindow = static_cast<std::uint32_t>(xWindow)};
  }
  self->last_.Set(std::move(window));
  if (int r = Sd().bus_reply_method_return(m, ""); r < 0) return r;
  // Called with no lock held and after the answer is stored, so it may call Last() or Compositor()
  // and sees the new window.
  if (self->changed_) self->changed_();
  return 1;
}

int FrontReportObject::OnOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<FrontReportObject*>(userdata);
  const char *name = nullptr, *from = nullptr, *to = nullptr;
  if (Sd().bus_message_read(m, "sss", &name, &from, &to) < 0 || self->compositorName_ != name) return 0;
  {
    std::lock_guard lock(self->peerMutex_);
    // Follows the owner at once: a new one may report straight away, and until it does the answer
    // stays unknown.
    self->peer_ = to ? to : "";
  }
  // A compositor that comes back has not our script in it, nor told anything yet.
  self->Lose(self->desktop_ + (to && *to ? " started again" : " has left the session bus"));
  return 0;
}

int FrontReportObject::OnDisconnected(sd_bus_message*, void* userdata, sd_bus_error*) {
  auto* self = static_cast<FrontReportObject*>(userdata);
  {
    std::lock_guard lock(self->peerMutex_);
    self->peer_.clear();
  }
  // The connection stays, dead and quiet, until the object goes.
  self->Lose("the session bus went away");
  return 0;
}

void FrontReportObject::Lose(const std::string& why) {
  last_.Lose(why);
  // The trace line is written once in the object's life, but the answer and changed_ are handled
  // each time. A compositor that leaves and returns comes here twice and is traced once.
  if (!lostSaid_.exchange(true)) {
    trace_.Diagnostic(why + ": the program in front is no longer known, profiles are not switched by it");
  }
  if (changed_) changed_();
}

}  // namespace focus
