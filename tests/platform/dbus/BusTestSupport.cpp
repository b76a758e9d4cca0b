/*
 * Starts a D-Bus session daemon private to the test and gives the test peers on it: a plain
 * caller, a status notifier watcher and a notification server. The bus must be up before a peer is
 * made, since a peer connects in its constructor to the address the bus has put into
 * DBUS_SESSION_BUS_ADDRESS. No thread is started here: handlers run while a peer processes its
 * connection, which WaitUntil does in turn with the caller's pump. What the handlers collect is
 * therefore plain state that the test reads between waits.
 */
#include "tests/platform/dbus/BusTestSupport.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace bustest {

namespace {

using namespace std::chrono_literals;
constexpr auto kStartLimit = 5s;
constexpr auto kAnswerLimit = 5s;

// Copies the value, since a later setenv may replace the storage getenv points to, and keeps an
// unset variable apart from an empty one.
std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace

bool PrivateSessionBus::Installed() { return ::access("/usr/bin/dbus-daemon", X_OK) == 0; }

PrivateSessionBus::PrivateSessionBus(Activation activation, std::optional<int> maxMessageBytes) {
  if (!Installed()) {
    why_ = "dbus-daemon is not installed";
    return;
  }
  // A path here also tells Restart that there is something to start; it stays empty when the
  // daemon is not installed.
  config_ = (dir_ / "session.conf").string();
  // A session bus of the test's own: a socket in its folder (the same one after a restart),
  // every name and call allowed.
  testing_files::WriteAll(config_,
                          "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig>\n  <type>session</type>\n  <listen>unix:path=" +
                              (dir_ / "bus").string() + "</listen>\n  <auth>EXTERNAL</auth>\n" +
                              (activation == kInstalledServices ? "  <standard_session_servicedirs/>\n" : "") +
                              (maxMessageBytes ? "  <limit name=\"max_message_size\">" +
                                                     std::to_string(*maxMessageBytes) + "</limit>\n"
                                               : "") +
                              "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                              "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
  if (!Launch()) return;
  // Read before the next line overwrites it; the destructor puts it back, or unsets the variable
  // when there was none.
  oldAddress_ = Env("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

// Succeeds once the daemon has printed a whole line, its address, which it does only when its
// socket listens; a client may connect from then on without retrying.
bool PrivateSessionBus::Launch() {
  std::error_code ignored;
  std::filesystem::remove(dir_ / "bus", ignored);  // the socket of the daemon before
  int out[2];
  // Close-on-exec keeps both pipe ends out of the daemon, except for the copy that the dup2 action
  // makes as its descriptor 1.
  if (::pipe2(out, O_CLOEXEC) < 0) {
    why_ = "pipe failed";
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // What it says (a root run cannot raise its descriptor limit, say) stays beside its socket.
  const std::string log = (dir_ / "daemon.log").string();
  // Appending keeps the messages of the run before a restart.
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // With --nofork the spawned pid is the daemon itself, so Stop signals and reaps the right
  // process; descriptor 1 is the pipe's write end.
  std::vector<std::string> args{"dbus-daemon", "--config-file=" + config_, "--nofork", "--print-address=1"};
  std::vector<char*> argv;
  // The pointers go into the strings of `args`, which must not grow after this: a move of its
  // elements would leave them dangling.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, "/usr/bin/dbus-daemon", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // posix_spawn returns the error number itself, so anything but 0 is a failure and `pid_` holds
  // no child to stop.
  if (spawned != 0) {
    pid_ = -1;
    ::close(out[0]);
    why_ = "dbus-daemon did not start";
    return false;
  }
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  // Polls in slices of 100 ms so that the deadline is checked even while the daemon says nothing.
  // The address may come in pieces, hence the search for the newline. Our own write end is closed
  // by now, so a daemon that dies early shows as end of file and ends the wait at once.
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  if (line.find('\n') != std::string::npos) {
    // As a session's address is given, without the daemon's id: the daemon started again
    // after a restart has another, and a client that was told the first refuses it.
    address_ = "unix:path=" + (dir_ / "bus").string();
    return true;
  }
  why_ = "dbus-daemon gave no address";
  // Reached after a timeout as well as after an early exit; Stop reaps the child in both cases.
  Stop();
  address_.clear();
  return false;
}

// The daemon comes back on the same socket path, so the environment stays right, but connections
// to the old one are lost and peers must be made anew.
bool PrivateSessionBus::Restart() {
  Stop();
  return !config_.empty() && Launch();
}

PrivateSessionBus::~PrivateSessionBus() {
  Stop();
  if (oldAddress_) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", oldAddress_->c_str(), 1);
  } else {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
}

void PrivateSessionBus::Stop() {
  // Besides making a second Stop harmless, this keeps kill() from a pid of 0 or -1, which would
  // signal the test's own process group or every process it may reach.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  // waitpid gives 0 while the child still runs; its pid, or -1 when there is nothing to reap, ends
  // the loop. After two seconds SIGKILL follows, and the blocking wait then leaves no zombie.
  while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  pid_ = -1;
}

// `pump` runs the code under test when that lives on this thread. If the connection fails, `bus_`
// stays empty and calls report an error instead of waiting.
BusPeer::BusPeer(std::function<void()> pump) : pump_(std::move(pump)) {
  sd_bus* raw = nullptr;
  if (sd_bus_open_user(&raw) >= 0) bus_.reset(raw);
}

void BusPeer::Process() {
  if (!bus_) return;
  // sd_bus_process handles one step per call and returns more than 0 while it made progress, so
  // the loop drains what has arrived; 0 or an error ends it.
  while (sd_bus_process(bus_.get(), nullptr) > 0) {
  }
}

// The order matters: the pump lets the other side act, Process takes in what it sent, and only
// then is `done` asked. Without a connection the pump alone can still bring `done` about.
bool BusPeer::WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (pump_) pump_();
    Process();
    if (done()) return true;
    if (bus_) (void)sd_bus_wait(bus_.get(), 1000);  // 1 ms: the other side may be our own loop
  }
  return false;
}

// Sends the call asynchronously and waits through WaitUntil. A blocking call would stop the pump,
// and a callee on this same thread could then never answer.
BusPeer::Reply BusPeer::Call(const std::string& destination, const std::string& path, const std::string& interface,
                             const std::string& member, const std::function<int(sd_bus_message*)>& append) {
  Reply out;
  sd_bus_message* m = nullptr;
  if (!bus_ || sd_bus_message_new_method_call(bus_.get(), &m, destination.c_str(), path.c_str(), interface.c_str(),
                                              member.c_str()) < 0) {
    out.error = "no call made";
    return out;
  }
  dbus::MessagePtr call(m);
  if (append && append(call.get()) < 0) {
    out.error = "arguments not appended";
    return out;
  }
  bool answered = false;
  // Captures nothing, so that it converts to the C callback type; the results travel through
  // `userdata` instead.
  auto done = [](sd_bus_message* reply, void* userdata, sd_bus_error*) {
    auto* state = static_cast<std::pair<Reply*, bool*>*>(userdata);
    if (sd_bus_message_is_method_error(reply, nullptr)) {
      state->first->error = sd_bus_message_get_error(reply)->name;
    } else {
      // The reply is only lent for the callback, so a reference of its own keeps it readable after
      // the return.
      state->first->message.reset(sd_bus_message_ref(reply));
    }
    *state->second = true;
    return 0;
  };
  std::pair<Reply*, bool*> state{&out, &answered};
  sd_bus_slot* slot = nullptr;
  if (sd_bus_call_async(bus_.get(), &slot, call.get(), done, &state, 0) < 0) {
    out.error = "call not sent";
    return out;
  }
  // Owning the slot ends the pending call on return. After a timeout a late reply would otherwise
  // write through `state` into locals that are gone.
  dbus::SlotPtr owned(slot);
  if (!WaitUntil([&] { return answered; })) out.error = "no answer";
  return out;
}

// Enters the variant that Get answers with, so the caller reads the value directly: for "as" the
// next thing in the message is the array.
BusPeer::Reply BusPeer::GetProperty(const std::string& destination, const std::string& path,
                                    const std::string& interface, const std::string& property, const char* type) {
  Reply r = Call(destination, path, "org.freedesktop.DBus.Properties", "Get", [&](sd_bus_message* m) {
    return sd_bus_message_append(m, "ss", interface.c_str(), property.c_str());
  });
  if (r.message && sd_bus_message_enter_container(r.message.get(), 'v', type) < 0) {
    r.error = "not of type " + std::string(type);
    // A caller need only test `message`: a value of another type counts as no value.
    r.message.reset();
  }
  return r;
}

// Gives the unique name, such as ":1.5", or "" when nobody owns `name`, which the bus answers with
// an error.
std::string BusPeer::Owner(const std::string& name) {
  Reply r = Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                 [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", name.c_str()); });
  const char* owner = nullptr;
  if (!r.message || sd_bus_message_read(r.message.get(), "s", &owner) < 0) return "";
  // `owner` points into the reply; the returned string is built before the reply is released.
  return owner;
}

std::set<pid_t> BusPeer::ProcessesWithRegisteredItems() {
  Reply r = GetProperty("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                        "RegisteredStatusNotifierItems", "as");
  std::vector<std::string> names;
  const char* id = nullptr;
  if (r.message && sd_bus_message_enter_container(r.message.get(), 'a', "s") > 0) {
    while (sd_bus_message_read(r.message.get(), "s", &id) > 0) {
      const std::string text = id;
      // An entry may carry an object path after the bus name: ":1.42@/Item" and ":1.42/Item" both
      // become ":1.42", and one with neither sign stays whole.
      names.push_back(text.substr(0, text.find_first_of("@/")));
    }
  }
  std::set<pid_t> out;
  for (const std::string& name : names) {
    Reply pid = Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "GetConnectionUnixProcessID",
                     [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", name.c_str()); });
    std::uint32_t value = 0;
    // A name that has left the bus since gives an error and no pid, so it is left out; several
    // items of one process count once.
    if (pid.message && sd_bus_message_read(pid.message.get(), "u", &value) >= 0) out.insert(static_cast<pid_t>(value));
  }
  return out;
}

// clang-format off
const sd_bus_vtable WatcherStandIn::kVTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", &WatcherStandIn::OnRegister, 0),
    SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", &WatcherStandIn::OnGet, 0, 0),
    SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", &WatcherStandIn::OnGet, 0, 0),
    SD_BUS_PROPERTY("ProtocolVersion", "i", &WatcherStandIn::OnGet, 0, 0),
    SD_BUS_SIGNAL("StatusNotifierItemRegistered", "s", 0),
    SD_BUS_SIGNAL("StatusNotifierItemUnregistered", "s", 0),
    SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
    SD_BUS_SIGNAL("StatusNotifierHostUnregistered", "", 0),
    SD_BUS_VTABLE_END};
// Lacks IsStatusNotifierHostRegistered, so a client that asks for it gets an error from sd-bus and
// OnGet is not called.
const sd_bus_vtable WatcherStandIn::kVTableWithoutHost[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", &WatcherStandIn::OnRegister, 0),
    SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", &WatcherStandIn::OnGet, 0, 0),
    SD_BUS_PROPERTY("ProtocolVersion", "i", &WatcherStandIn::OnGet, 0, 0),
    SD_BUS_SIGNAL("StatusNotifierItemRegistered", "s", 0),
    SD_BUS_VTABLE_END};
// clang-format on

WatcherStandIn::WatcherStandIn(std::function<void()> pump, Kind kind) : BusPeer(std::move(pump)), kind_(kind) {}

WatcherStandIn::~WatcherStandIn() { Leave(); }

// The object is added before the name is requested, so a client that reacts to the name's new
// owner finds the object answering.
bool WatcherStandIn::Start(bool takeOver) {
  if (!bus_) return false;
  sd_bus_slot* slot = nullptr;
  if (sd_bus_add_object_vtable(bus_.get(), &slot, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                               kind_ == kWithHostProperty ? kVTable : kVTableWithoutHost, this) < 0)
    return false;
  slot_.reset(slot);
  // A watcher started here lets a later one replace it. Without `takeOver` the request fails while
  // another connection owns the name, since no queueing is asked for.
  const std::uint64_t flags = SD_BUS_NAME_ALLOW_REPLACEMENT | (takeOver ? SD_BUS_NAME_REPLACE_EXISTING : 0);
  return sd_bus_request_name(bus_.get(), "org.kde.StatusNotifierWatcher", flags) >= 0;
}

void WatcherStandIn::Leave() {
  // The slot goes first, as its vtable calls back into this object. Once the connection closes the
  // daemon frees the name; Start then returns false, for it does not reconnect.
  slot_.reset();
  bus_.reset();
}

void WatcherStandIn::HostRegistered() {
  // Counted before the signal, so a client that asks for the property on hearing it gets the new
  // answer.
  ++hosts;
  EmitHostSignal("StatusNotifierHostRegistered");
}

void WatcherStandIn::HostUnregistered() {
  --hosts;
  EmitHostSignal("StatusNotifierHostUnregistered");
}

// Only announces the loss: `registered` keeps its entry, and the property goes on listing it.
void WatcherStandIn::Drop(const std::string& service) {
  if (!bus_) return;
  (void)sd_bus_emit_signal(bus_.get(), "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                           "StatusNotifierItemUnregistered", "s", service.c_str());
  (void)sd_bus_flush(bus_.get());
}

// The flush sends the signal now; otherwise it could sit in the queue until the test next
// processes this connection.
void WatcherStandIn::EmitHostSignal(const char* member) {
  if (!bus_) return;
  (void)sd_bus_emit_signal(bus_.get(), "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", member, "");
  (void)sd_bus_flush(bus_.get());
}

int WatcherStandIn::OnRegister(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<WatcherStandIn*>(userdata);
  const char* service = nullptr;
  // A negative return from a handler makes sd-bus answer the caller with an error.
  if (int r = sd_bus_message_read(m, "s", &service); r < 0) return r;
  self->registered.push_back({service, sd_bus_message_get_sender(m)});
  (void)sd_bus_emit_signal(self->bus_.get(), "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                           "StatusNotifierItemRegistered", "s", service);
  return sd_bus_reply_method_return(m, "");
}

int WatcherStandIn::OnGet(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                          void* userdata, sd_bus_error*) {
  auto* self = static_cast<WatcherStandIn*>(userdata);
  const std::string_view p = property;
  // "b" takes an int from the argument list, which the comparison's bool is promoted to.
  if (p == "IsStatusNotifierHostRegistered") return sd_bus_message_append(reply, "b", self->hosts > 0);
  if (p == "ProtocolVersion") return sd_bus_message_append(reply, "i", 0);
  // The array is opened even with nothing registered, so the reply is an empty list. A failure
  // stays in `r` and skips the remaining items.
  int r = sd_bus_message_open_container(reply, 'a', "s");
  for (const auto& item : self->registered) {
    if (r >= 0) r = sd_bus_message_append(reply, "s", item.service.c_str());
  }
  return r < 0 ? r : sd_bus_message_close_container(reply);
}

// clang-format off
const sd_bus_vtable NotificationServer::kVTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &NotificationServer::OnNotify, 0),
    SD_BUS_VTABLE_END};
// clang-format on

NotificationServer::NotificationServer(std::function<void()> pump) : BusPeer(std::move(pump)) {}

bool NotificationServer::Start() {
  if (!bus_) return false;
  sd_bus_slot* slot = nullptr;
  if (sd_bus_add_object_vtable(bus_.get(), &slot, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                               kVTable, this) < 0)
    return false;
  slot_.reset(slot);
  return sd_bus_request_name(bus_.get(), "org.freedesktop.Notifications", 0) >= 0;
}

int NotificationServer::OnNotify(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<NotificationServer*>(userdata);
  const char *application = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  std::uint32_t replaces = 0;
  // Reads the first five arguments; actions, hints and timeout stay unread. `replaces` is not
  // used: a replacing notification is recorded as one more entry.
  if (int r = sd_bus_message_read(m, "susss", &application, &replaces, &icon, &summary, &body); r < 0) return r;
  self->shown.push_back({application, icon, summary, body});
  // The id is the count so far: 1 for the first, never the 0 that stands for no notification.
  return sd_bus_reply_method_return(m, "u", static_cast<std::uint32_t>(self->shown.size()));
}

// Reads one (ia{sv}av) structure, id, properties and children, and calls itself for each child.
// Every step runs only while `r` is not negative, so the first error falls through to the return
// and leaves the node partly filled.
int ReadMenuNode(sd_bus_message* m, MenuNode* node) {
  int r = sd_bus_message_enter_container(m, 'r', "ia{sv}av");
  if (r >= 0) r = sd_bus_message_read(m, "i", &node->id);
  if (r >= 0) r = sd_bus_message_enter_container(m, 'a', "{sv}");
  // Entering gives 0 at the array's end, which stops the loop without counting as an error, so the
  // exit after it still runs.
  while (r >= 0 && (r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
    const char* name = nullptr;
    char type = 0;
    const char* contents = nullptr;
    r = sd_bus_message_read(m, "s", &name);
    if (r >= 0) r = sd_bus_message_peek_type(m, &type, &contents);
    if (r >= 0) r = sd_bus_message_enter_container(m, 'v', contents);
    if (r >= 0 && contents == std::string("s")) {
      const char* s = nullptr;
      r = sd_bus_message_read(m, "s", &s);
      node->props[name] = s;
    } else if (r >= 0 && contents == std::string("b")) {
      // sd-bus writes a boolean as an int; a C++ bool here would be overrun.
      int b = 0;
      r = sd_bus_message_read(m, "b", &b);
      node->props[name] = b ? "true" : "false";
    } else if (r >= 0) {
      // Values of other types must still be consumed, because a container with unread contents
      // cannot be exited.
      r = sd_bus_message_skip(m, contents);
    }
    // Leaves the variant, then the dictionary entry around it.
    if (r >= 0) r = sd_bus_message_exit_container(m);
    if (r >= 0) r = sd_bus_message_exit_container(m);
  }
  if (r >= 0) r = sd_bus_message_exit_container(m);
  if (r >= 0) r = sd_bus_message_enter_container(m, 'a', "v");
  while (r >= 0 && (r = sd_bus_message_enter_container(m, 'v', "(ia{sv}av)")) > 0) {
    node->children.emplace_back();
    // The reference into `children` holds during the call, which adds only to the child's own
    // list.
    r = ReadMenuNode(m, &node->children.back());
    if (r >= 0) r = sd_bus_message_exit_container(m);
  }
  if (r >= 0) r = sd_bus_message_exit_container(m);
  if (r >= 0) r = sd_bus_message_exit_container(m);
  return r;
}

}  // namespace bustest
