/*
 * Sends one notification over a session bus connection opened for that call and closed when it
 * returns. It loads the library, connects, asks the bus daemon whether a server owns the name,
 * then builds and flushes the message. The first step that fails ends the call, with its reason in
 * `problem` unless that is null.
 */
#include "platform/dbus/DesktopNotification.h"

#include <cstring>

#include "platform/dbus/BusPtr.h"

namespace dbus {

namespace {

constexpr const char* kServer = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr std::uint64_t kAnswerUs = 1'000'000;
// The server chooses how long it shows the notification.
constexpr std::int32_t kServersTimeout = -1;

// `r` is a negative errno, as sd-bus returns it; strerror takes the positive one.
std::string Failed(const char* what, int r) { return std::string(what) + ": " + std::strerror(-r); }

}  // namespace

bool ShowDesktopNotification(const DesktopNotification& n, std::string* problem) {
  std::string missing;
  // Comes before any handle exists, since the deleters of BusPtr and MessagePtr call through the
  // loaded library.
  const sys::SdBus* sd = sys::SdBus::Load(&missing);
  if (!sd) {
    if (problem) *problem = missing;
    return false;
  }
  sd_bus* raw = nullptr;
  if (int r = sd->bus_open_user(&raw); r < 0) {
    if (problem) *problem = Failed("no session bus", r);
    return false;
  }
  BusPtr bus(raw);
  (void)sd->bus_set_method_call_timeout(bus.get(), kAnswerUs);  // the library's own otherwise
  // Asked first, so that no server is started for it (the bus may know how to start one).
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int has = 0;
  int r = sd->bus_call_method(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameHasOwner", &error, &reply, "s", kServer);
  sd->bus_error_free(&error);
  MessagePtr answer(reply);
  // A failed call leaves `reply` null, so `r` is tested before it is read.
  if (r < 0 || sd->bus_message_read(reply, "b", &has) < 0) {
    if (problem) *problem = Failed("the session bus did not answer", r < 0 ? r : -EBADMSG);
    return false;
  }
  if (!has) {
    if (problem) *problem = "no notification server on the session bus";
    return false;
  }
  sd_bus_message* call = nullptr;
  if ((r = sd->bus_message_new_method_call(bus.get(), &call, kServer, kPath, kServer, "Notify")) < 0) {
    if (problem) *problem = Failed("sd_bus_message_new_method_call", r);
    return false;
  }
  MessagePtr notify(call);
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout).
  r = sd->bus_message_append(call, "susss", n.application.c_str(), 0u, n.icon.c_str(), n.summary.c_str(),
                             n.body.c_str());
  if (r >= 0) r = sd->bus_message_append(call, "as", 0);
  if (r >= 0) r = sd->bus_message_append(call, "a{sv}", 0);
  if (r >= 0) r = sd->bus_message_append(call, "i", kServersTimeout);
  // With no reply asked for, true means the call was sent, not that the server accepted it.
  if (r >= 0) r = sd->bus_message_set_expect_reply(call, 0);
  if (r >= 0) r = sd->bus_send(bus.get(), call, nullptr);
  // Sending may only queue the message; flushing here brings a write error into `r`, which the
  // closing in BusPtr's deleter would drop.
  if (r >= 0) r = sd->bus_flush(bus.get());
  if (r < 0) {
    if (problem) *problem = Failed("the notification could not be sent", r);
    return false;
  }
  return true;
}

}  // namespace dbus
