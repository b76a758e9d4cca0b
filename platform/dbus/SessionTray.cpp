#include "platform/dbus/SessionTray.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/sys/Trace.h"

namespace dbus {

namespace {

sys::TraceChannel trace("tray", "TRAY_TRACE");

// The bus daemon answers at once; one that does not within this time is not a bus to rely
// on for the tray, and the program's start must not wait longer for it.
constexpr std::uint64_t kCallTimeoutUs = 1'000'000;

constexpr const char* kHostProperty = "IsStatusNotifierHostRegistered";

// Whether there is a session bus to try: an address in the environment, or the socket in the
// user's runtime folder, where sd_bus_open_user looks. Where neither is, the library is not
// loaded only to fail (what it costs: platform/sys/SdBus.h).
bool SessionBusNamed() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = runtime && *runtime ? runtime : "/run/user/" + std::to_string(::getuid());
  struct stat socket {};
  return ::stat((folder + "/bus").c_str(), &socket) == 0;
}

}  // namespace

SessionTray::SessionTray(ui::TrayIconHost& fallback, Mode mode) : fallback_(fallback) {
  if (mode == kDisplayTrayOnly) return;
  std::string problem;
  if (!SessionBusNamed() || !sys::SdBus::Load(&problem)) {
    trace.Line("no session bus" + (problem.empty() ? "" : " (" + problem + ")") + "; icons go to the display's tray");
    return;
  }
  sd_event* loop = nullptr;
  if (int r = Sd().event_new(&loop); r < 0) {
    trace.Line("no event loop for the session bus; icons go to the display's tray");
    return;
  }
  loop_.reset(loop);
  if (!Connect()) {
    DropConnection();
    // The loop stays: its descriptor is what the backend waits on, and the bus may come.
    trace.Line("no session bus; icons go to the display's tray");
    RejoinLater();
  }
}

SessionTray::~SessionTray() {
  icons_.clear();  // items first: their connections run in the loop
  rejoin_.reset();
  replace_.reset();
  DropConnection();
}

void SessionTray::DropConnection() {
  ownerWatch_.reset();
  disconnectWatch_.reset();
  hostWatch_.reset();
  hostQuery_.reset();
  if (bus_) (void)Sd().bus_detach_event(bus_.get());
  bus_.reset();
}

bool SessionTray::Connect() {
  sd_bus* raw = nullptr;
  if (Sd().bus_open_user(&raw) < 0) return false;
  bus_.reset(raw);
  sd_bus* bus = bus_.get();
  if (Sd().bus_set_method_call_timeout(bus, kCallTimeoutUs) < 0) return false;
  sd_bus_slot* slot = nullptr;
  // Watched before it is asked for, so a watcher that comes in between is not missed.
  if (Sd().bus_match_signal(bus, &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "NameOwnerChanged", &SessionTray::OnNameOwnerChanged, this) < 0)
    return false;
  ownerWatch_.reset(slot);
  slot = nullptr;
  if (Sd().bus_match_signal(bus, &slot, nullptr, "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local",
                            "Disconnected", &SessionTray::OnDisconnected, this) >= 0)
    disconnectWatch_.reset(slot);
  slot = nullptr;
  // The watcher's host signals, both in one rule; the bus daemon passes on only those sent by
  // the name's owner. Without them, a host that comes or goes is seen with the next watcher.
  if (Sd().bus_match_signal(bus, &slot, StatusNotifierItem::kWatcherName, StatusNotifierItem::kWatcherPath,
                            StatusNotifierItem::kWatcherName, nullptr, &SessionTray::OnHostSignal, this) >= 0)
    hostWatch_.reset(slot);
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int has = 0;
  const int r = Sd().bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "NameHasOwner", &error, &reply, "s", StatusNotifierItem::kWatcherName);
  Sd().bus_error_free(&error);
  MessagePtr owned(reply);
  if (r < 0 || Sd().bus_message_read(reply, "b", &has) < 0) return false;
  if (Sd().bus_attach_event(bus, loop_.get(), SD_EVENT_PRIORITY_NORMAL) < 0) return false;
  watcher_ = has != 0;
  trace.Line(watcher_ ? "a StatusNotifierWatcher is on the session bus" : "no StatusNotifierWatcher on the session bus");
  // Until the watcher answers, it counts as having a host, as one that never answers does:
  // the first icon, which comes right after, is not made to wait for it.
  if (watcher_) {
    AskForHost();
    Place(true);
  }
  return true;
}

int SessionTray::Fd() const { return loop_ ? Sd().event_get_fd(loop_.get()) : -1; }

int SessionTray::Dispatch() {
  if (!loop_) return 0;
  int handled = 0;
  // Until a pass finds nothing: its preparation leaves the loop's descriptor armed for what
  // the handlers queued, so Fd() tells the truth when the caller sleeps on it.
  while (Sd().event_run(loop_.get(), 0) > 0) ++handled;
  return handled;
}

int SessionTray::OnNameOwnerChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const char *name = nullptr, *from = nullptr, *to = nullptr;
  if (Sd().bus_message_read(m, "sss", &name, &from, &to) < 0) return 0;
  if (std::string_view(name) != StatusNotifierItem::kWatcherName) return 0;
  auto* self = static_cast<SessionTray*>(userdata);
  const bool present = to && *to;
  if (present && from && *from) {
    // Another watcher took the name over without a gap: it knows none of our items yet, and
    // may have no host.
    for (auto& icon : self->icons_) {
      if (icon->item) icon->item->Register();
    }
    self->AskForHost();
  }
  self->WatcherChanged(present);
  return 0;
}

int SessionTray::OnHostSignal(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<SessionTray*>(userdata);
  const char* member = Sd().bus_message_get_member(m);
  const std::string_view signal = member ? member : "";
  if (signal == "StatusNotifierHostRegistered") {
    self->HostKnown(true, "a StatusNotifierHost registered");
  } else if (signal == "StatusNotifierHostUnregistered") {
    self->AskForHost();  // another host may remain
  }
  return 0;
}

void SessionTray::AskForHost() {
  sd_bus_slot* slot = nullptr;
  // Answered within the bus's call timeout, as an error at worst; a newer question replaces
  // this one, whose answer is then not heard.
  const int r = Sd().bus_call_method_async(bus_.get(), &slot, StatusNotifierItem::kWatcherName,
                                         StatusNotifierItem::kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                                         &SessionTray::OnHostAnswer, this, "ss", StatusNotifierItem::kWatcherName,
                                         kHostProperty);
  hostQuery_.reset(slot);
  if (r < 0) HostKnown(true, "the StatusNotifierWatcher could not be asked for its hosts");
}

int SessionTray::OnHostAnswer(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<SessionTray*>(userdata);
  if (Sd().bus_message_is_method_error(m, nullptr)) {
    // An older watcher without the property, or one that did not answer in time.
    const sd_bus_error* error = Sd().bus_message_get_error(m);
    const std::string name = error && error->name ? error->name : "an error";
    self->HostKnown(true, "the StatusNotifierWatcher does not say whether a host is registered (" + name + ")");
    return 0;
  }
  int host = 0;
  if (Sd().bus_message_read(m, "v", "b", &host) < 0) {
    self->HostKnown(true, std::string("the StatusNotifierWatcher's ") + kHostProperty + " is not a boolean");
    return 0;
  }
  self->HostKnown(host != 0, host ? "a StatusNotifierHost is registered" : "no StatusNotifierHost is registered");
  return 0;
}

void SessionTray::HostKnown(bool host, const std::string& news) {
  if (!watcher_) return;  // an answer from a watcher gone since
  const char* where = host == onBus_ ? (host ? ": icons stay on the session bus" : ": icons stay in the display's tray")
                                     : (host ? ": icons go to the session bus" : ": icons go to the display's tray");
  trace.Line(news + where);
  Place(host);
}

int SessionTray::OnDisconnected(sd_bus_message*, void* userdata, sd_bus_error*) {
  static_cast<SessionTray*>(userdata)->Disconnected();
  return 0;
}

void SessionTray::Disconnected() {
  trace.Diagnostic("the session bus went away; tray icons go to the display's tray until it is back");
  WatcherChanged(false);
  // The connection is not closed here, where the loop runs its handler: it stays, dead and
  // quiet, until the next attempt to join the bus replaces it.
  RejoinLater();
}

void SessionTray::RejoinLater() {
  sd_event_source* source = nullptr;
  if (Sd().event_add_time_relative(loop_.get(), &source, CLOCK_MONOTONIC, kRejoinEveryUs, 0, &SessionTray::OnRejoin,
                                   this) >= 0)
    rejoin_.reset(source);  // without a timer the icons stay in the display's tray
}

int SessionTray::OnRejoin(sd_event_source*, std::uint64_t, void* userdata) {
  auto* self = static_cast<SessionTray*>(userdata);
  self->DropConnection();
  if (SessionBusNamed() && self->Connect()) {
    trace.Diagnostic("the session bus is back");
    return 0;
  }
  self->DropConnection();
  self->RejoinLater();
  return 0;
}

void SessionTray::ItemLost() {
  if (replace_) return;  // already on its way
  // Not here: the item whose connection this is runs the handler.
  std::uint64_t wait = 0;
  if (lastReplaced_) {
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - *lastReplaced_);
    if (since.count() < static_cast<std::int64_t>(kReplaceAfterUs)) wait = kReplaceAfterUs - static_cast<std::uint64_t>(since.count());
  }
  sd_event_source* source = nullptr;
  if (Sd().event_add_time_relative(loop_.get(), &source, CLOCK_MONOTONIC, wait, 0, &SessionTray::OnReplace, this) >= 0)
    replace_.reset(source);
}

int SessionTray::OnReplace(sd_event_source*, std::uint64_t, void* userdata) {
  auto* self = static_cast<SessionTray*>(userdata);
  self->lastReplaced_ = std::chrono::steady_clock::now();
  self->ReplaceLostItems();
  self->replace_.reset();
  return 0;
}

void SessionTray::ReplaceLostItems() {
  for (auto& icon : icons_) {
    if (!icon->item || !icon->item->Lost()) continue;
    // Said once: a bus that keeps closing the connection is seen in the trace.
    const char* news = "the session bus closed a tray icon's connection; the icon is put on the bus again";
    if (lossSaid_) {
      trace.Line(news);
    } else {
      lossSaid_ = true;
      trace.Diagnostic(news);
    }
    icon->item.reset();
    // A session bus that is still there takes the new item; otherwise the icon waits in the
    // fallback for the bus to come back.
    if (!onBus_ || !ToBus(*icon)) (void)fallback_.Add(icon->desc);
  }
}

void SessionTray::WatcherChanged(bool present) {
  if (present == watcher_) return;
  watcher_ = present;
  if (present) {
    // The icons stay where they are until the watcher says whether a host shows items.
    trace.Line("a StatusNotifierWatcher came");
    AskForHost();
    return;
  }
  hostQuery_.reset();
  trace.Line(onBus_ ? "the StatusNotifierWatcher went: icons go to the display's tray" : "the StatusNotifierWatcher went");
  Place(false);
}

void SessionTray::Place(bool onBus) {
  if (onBus == onBus_) return;
  onBus_ = onBus;
  for (auto& icon : icons_) (void)(onBus ? ToBus(*icon) : ToFallback(*icon));  // each says why it failed
}

bool SessionTray::ToBus(Icon& icon) {
  if (icon.item) return true;
  std::string error;
  const HWND owner = icon.desc.owner;
  const UINT id = icon.desc.id;
  ItemRequests requests{.click = [this, owner, id](ItemRequests::Click c) { Clicked(owner, id, c); },
                        .command = [this, owner](UINT command) { Chosen(owner, command); },
                        .lost = [this] { ItemLost(); }};
  auto item = StatusNotifierItem::Open(loop_.get(), icon.desc, std::move(requests), &error);
  if (!item) {
    trace.Diagnostic("tray icon not put on the session bus (" + error + "); it stays in the display's tray");
    return false;
  }
  (void)fallback_.Remove(owner, id);  // an icon that was not there has nothing to take away
  icon.item = std::move(item);
  return true;
}

bool SessionTray::ToFallback(Icon& icon) {
  if (!icon.item) return true;
  icon.item.reset();
  return fallback_.Add(icon.desc);
}

SessionTray::Icon* SessionTray::Locate(HWND owner, UINT id) {
  for (auto& icon : icons_) {
    if (icon->desc.owner == owner && icon->desc.id == id) return icon.get();
  }
  return nullptr;
}

const SessionTray::Icon* SessionTray::Locate(HWND owner, UINT id) const {
  return const_cast<SessionTray*>(this)->Locate(owner, id);
}

bool SessionTray::Add(const ui::TrayIconDesc& desc) {
  if (Locate(desc.owner, desc.id)) return false;
  auto icon = std::make_unique<Icon>();
  icon->desc = desc;
  const bool shown = (onBus_ && ToBus(*icon)) || fallback_.Add(desc);
  if (!shown) return false;
  icons_.push_back(std::move(icon));
  return true;
}

bool SessionTray::Modify(const ui::TrayIconDesc& desc) {
  Icon* icon = Locate(desc.owner, desc.id);
  if (!icon) return false;
  icon->desc = desc;
  if (!icon->item) return fallback_.Modify(desc);
  icon->item->Update(desc);
  return true;
}

bool SessionTray::Remove(HWND owner, UINT id) {
  Icon* icon = Locate(owner, id);
  if (!icon) return false;
  if (!icon->item) (void)fallback_.Remove(owner, id);  // the icon is ours to forget either way
  icons_.erase(std::find_if(icons_.begin(), icons_.end(), [&](const auto& i) { return i.get() == icon; }));
  return true;
}

std::optional<ui::TrayIconDesc> SessionTray::Find(HWND owner, UINT id) const {
  const Icon* icon = Locate(owner, id);
  if (!icon) return std::nullopt;
  return icon->desc;
}

bool SessionTray::Shown(HWND owner, UINT id) const {
  const Icon* icon = Locate(owner, id);
  if (!icon) return false;
  return icon->item ? icon->item->Registered() : fallback_.Shown(owner, id);
}

std::string SessionTray::ItemName(HWND owner, UINT id) const {
  const Icon* icon = Locate(owner, id);
  return icon && icon->item ? icon->item->BusName() : std::string();
}

void SessionTray::Clicked(HWND owner, UINT id, ItemRequests::Click click) {
  Icon* icon = Locate(owner, id);
  if (!icon || !sink_) return;
  switch (click) {
    case ItemRequests::Click::Primary:
      // The click the host saw, then what it made of it: the icon's activation.
      Notify(*icon, WM_LBUTTONDOWN);
      Notify(*icon, WM_LBUTTONUP);
      Notify(*icon, NIN_SELECT);
      break;
    case ItemRequests::Click::Secondary:
      Notify(*icon, WM_MBUTTONDOWN);
      Notify(*icon, WM_MBUTTONUP);
      break;
    case ItemRequests::Click::Context:
      Notify(*icon, WM_RBUTTONDOWN);
      Notify(*icon, WM_RBUTTONUP);
      break;
  }
}

void SessionTray::Notify(const Icon& icon, UINT mouseMessage) {
  // An owner gone meanwhile has no one to tell.
  if (icon.desc.callbackMessage)
    (void)sink_->TrayIconEvent(icon.desc.owner, icon.desc.callbackMessage, icon.desc.id, mouseMessage);
}

void SessionTray::Chosen(HWND owner, UINT command) {
  // As a popup menu tells its owner: WM_COMMAND, the command in wParam, lParam 0.
  if (sink_) (void)sink_->TrayIconEvent(owner, WM_COMMAND, command, 0);
}

}  // namespace dbus
