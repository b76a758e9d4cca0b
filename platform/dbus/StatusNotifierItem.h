#pragma once
// One tray icon on the session bus: the object /StatusNotifierItem (org.kde.StatusNotifierItem)
// and its menu /MenuBar (com.canonical.dbusmenu), served on a connection of its own and
// registered with the session's org.kde.StatusNotifierWatcher under that connection's unique
// name. The connection also takes the name org.kde.StatusNotifierItem-<pid>-<n> when it is
// free, for those who list the bus; nothing depends on it. The connection runs in the caller's
// sd-event loop. Names, paths and properties: README.md (peers rely on them).

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbus/BusPtr.h"
#include "platform/dbus/DbusMenu.h"
#include "platform/ui/TrayIcon.h"

namespace dbus {

// What a notification area asks of an item: its primary action (Activate), its secondary one
// (a middle click), its context menu (a right click, when the area does not show the exported
// menu itself), or a command of the menu; and what the bus did to it.
struct ItemRequests {
  enum class Click { Primary, Secondary, Context };
  std::function<void(Click)> click;
  std::function<void(UINT command)> command;
  // The bus closed the item's connection: the item serves nothing more and waits to be
  // replaced. Called from the loop; the item must not be destroyed inside the call.
  std::function<void()> lost;
};

class StatusNotifierItem {
public:
  static constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
  static constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
  static constexpr const char* kItemPath = "/StatusNotifierItem";
  static constexpr const char* kMenuPath = "/MenuBar";

  // A watcher that drops an item that still lives (one that failed to read it) hears from it
  // again after this, doubled with each drop in a row up to kLongestRetry, so a watcher that
  // keeps dropping it costs a call now and then, never a loop.
  static constexpr std::chrono::milliseconds kFirstRetry{500};
  static constexpr std::chrono::milliseconds kLongestRetry{30'000};

  // Connects to the session bus (DBUS_SESSION_BUS_ADDRESS, else the user's bus) in `loop`,
  // serves the item and registers it once the bus has said who the connection is. Null, with
  // the failing call in `error`, when the bus cannot be reached.
  static std::unique_ptr<StatusNotifierItem> Open(sd_event* loop, const ui::TrayIconDesc& desc,
                                                  ItemRequests requests, std::string* error);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Takes the icon, tip and menu of `desc` and signals what changed.
  void Update(const ui::TrayIconDesc& desc);
  // The watcher accepted the item and has not dropped it since.
  bool Registered() const { return registered_; }
  // Registers the item again (with a watcher that took over the name from another); the item
  // counts as unregistered until it answers.
  void Register();
  // The connection's unique name, under which the item is registered and reached; "" until
  // the bus has answered.
  const std::string& BusName() const { return unique_; }
  // org.kde.StatusNotifierItem-<pid>-<n>; held only when it was free.
  const std::string& WellKnownName() const { return name_; }
  bool HoldsWellKnownName() const { return nameIsOurs_; }
  // The bus closed the connection (ItemRequests::lost was called).
  bool Lost() const { return lost_; }

  // The icon as the protocol carries it: width, height, then ARGB32 pixels, not premultiplied,
  // each in network byte order (A, R, G, B bytes).
  static std::vector<std::uint8_t> PixmapBytes(const gdi::Surface& icon);

private:
  StatusNotifierItem(BusPtr bus, sd_event* loop, const ui::TrayIconDesc& desc, ItemRequests requests);
  int Start();
  void Emit(const char* signal);
  int AppendProperty(const char* property, sd_bus_message* reply) const;
  // The pictures of `desc` (none for null).
  int AppendPixmaps(sd_bus_message* reply, const ui::TrayIconDesc* desc) const;
  // Whether the watcher's text for an item (the name registered, or the watcher's own id for
  // it: "NAME/PATH", "NAME@PATH") is this item.
  bool NamesThis(std::string_view watcherId) const;
  // The watcher refused or dropped the item: it asks again later.
  void RetryLater();

  static int OnGet(sd_bus* bus, const char* path, const char* interface, const char* property,
                   sd_bus_message* reply, void* self, sd_bus_error* error);
  static int OnClick(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnScroll(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnNameReply(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnRegistered(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnItemUnregistered(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnDisconnected(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnRetry(sd_event_source* source, std::uint64_t usec, void* self);
  static const sd_bus_vtable* VTable();

  BusPtr bus_;
  sd_event* loop_;
  ui::TrayIconDesc desc_;
  ItemRequests requests_;
  DbusMenu menu_;
  std::string name_;
  std::string unique_;
  std::string id_;
  bool nameIsOurs_ = false;
  bool registered_ = false;
  bool lost_ = false;
  int dropsInARow_ = 0;
  std::optional<std::chrono::steady_clock::time_point> registeredAt_;
  SlotPtr itemSlot_;
  SlotPtr nameRequest_;
  SlotPtr registration_;
  SlotPtr dropWatch_;
  SlotPtr disconnectWatch_;
  SourcePtr retry_;
};

}  // namespace dbus
