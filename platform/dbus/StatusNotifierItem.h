#pragma once
// One tray icon on the session bus: the object /StatusNotifierItem (org.kde.StatusNotifierItem)
// and its menu /MenuBar (com.canonical.dbusmenu), served on a connection of its own under the
// name org.kde.StatusNotifierItem-<pid>-<n> and registered with the session's
// org.kde.StatusNotifierWatcher once the name is ours. The connection runs in the caller's
// sd-event loop. Names, paths and properties: README.md (peers rely on them).

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbus/BusPtr.h"
#include "platform/dbus/DbusMenu.h"
#include "platform/ui/TrayIcon.h"

namespace dbus {

// What a notification area asks of an item: its primary action (a left click), its secondary
// one (a middle click), its context menu (a right click, when the area does not show the
// exported menu itself), or a command of the menu.
struct ItemRequests {
  enum class Click { Primary, Secondary, Context };
  std::function<void(Click)> click;
  std::function<void(UINT command)> command;
};

class StatusNotifierItem {
public:
  static constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
  static constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
  static constexpr const char* kItemPath = "/StatusNotifierItem";
  static constexpr const char* kMenuPath = "/MenuBar";

  // Connects to the session bus (DBUS_SESSION_BUS_ADDRESS, else the user's bus) in `loop`,
  // serves the item and asks for its name; the registration follows when the name is ours.
  // Null, with the failing call in `error`, when the bus cannot be reached.
  static std::unique_ptr<StatusNotifierItem> Open(sd_event* loop, const ui::TrayIconDesc& desc,
                                                  ItemRequests requests, std::string* error);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // Takes the icon, tip and menu of `desc` and signals what changed.
  void Update(const ui::TrayIconDesc& desc);
  // The watcher accepted the item.
  bool Registered() const { return registered_; }
  // Registers the item again (with a watcher that took over the name from another); the item
  // counts as unregistered until it answers.
  void Register();
  const std::string& BusName() const { return name_; }

  // The icon as the protocol carries it: width, height, then ARGB32 pixels, not premultiplied,
  // each in network byte order (A, R, G, B bytes).
  static std::vector<std::uint8_t> PixmapBytes(const gdi::Surface& icon);

private:
  StatusNotifierItem(BusPtr bus, const ui::TrayIconDesc& desc, ItemRequests requests);
  int Start(sd_event* loop);
  void Emit(const char* signal);
  int AppendProperty(const char* property, sd_bus_message* reply) const;
  int AppendPixmaps(sd_bus_message* reply, const gdi::Surface* icon) const;

  static int OnGet(sd_bus* bus, const char* path, const char* interface, const char* property,
                   sd_bus_message* reply, void* self, sd_bus_error* error);
  static int OnClick(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnScroll(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnNameAcquired(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnRegistered(sd_bus_message* m, void* self, sd_bus_error* error);
  static const sd_bus_vtable* VTable();

  BusPtr bus_;
  ui::TrayIconDesc desc_;
  ItemRequests requests_;
  DbusMenu menu_;
  std::string name_;
  std::string id_;
  bool nameIsOurs_ = false;
  bool registered_ = false;
  SlotPtr itemSlot_;
  SlotPtr nameRequest_;
  SlotPtr registration_;
};

}  // namespace dbus
