#pragma once
// A tray icon's menu as the object com.canonical.dbusmenu (version 3) that notification areas
// on the session bus read and show. The layout is one level: the root (id 0) holds the items,
// whose ids are their positions from 1. An item's "clicked" event reaches `chosen` with the
// item's command. Properties served and their meaning: README.md.

#include <systemd/sd-bus.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dbus/BusPtr.h"
#include "platform/ui/TrayIcon.h"

namespace dbus {

class DbusMenu {
public:
  explicit DbusMenu(std::function<void(UINT command)> chosen) : chosen_(std::move(chosen)) {}
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  // Serves the menu at `path` of `bus` (kept until the object goes); a negative errno on failure.
  [[nodiscard]] int Export(sd_bus* bus, const char* path);
  // Takes new items; tells the readers what changed (LayoutUpdated when items came or went,
  // ItemsPropertiesUpdated when only texts or states did).
  void SetItems(std::vector<ui::TrayMenuItem> items);
  const std::vector<ui::TrayMenuItem>& Items() const { return items_; }

  // The dbusmenu text of an item's label: our '&' marks the access key, dbusmenu's is '_'
  // ("&Open" -> "_Open", "a_b" -> "a__b", "&&" -> "&").
  static std::string Label(const std::string& text);

private:
  struct Property {
    const char* name;
    char type;  // 's' or 'b'
    std::string text;
    bool flag = false;
  };
  std::vector<Property> PropertiesOf(int id) const;
  bool Known(int id) const { return id >= 0 && id <= static_cast<int>(items_.size()); }
  // About how many bytes the properties of `ids` take in a reply.
  std::size_t ReplyBytes(const std::vector<int>& ids) const;
  int AppendProperties(sd_bus_message* m, int id, const std::vector<std::string>& names) const;
  int AppendNode(sd_bus_message* m, int id, int depth, const std::vector<std::string>& names) const;
  // Carries out one event; false for an id that names no item.
  bool Event(int id, const std::string& eventId);

  static int GetLayout(sd_bus_message* m, void* self, sd_bus_error* error);
  static int GetGroupProperties(sd_bus_message* m, void* self, sd_bus_error* error);
  static int GetProperty(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnEvent(sd_bus_message* m, void* self, sd_bus_error* error);
  static int OnEventGroup(sd_bus_message* m, void* self, sd_bus_error* error);
  static int AboutToShow(sd_bus_message* m, void* self, sd_bus_error* error);
  static int AboutToShowGroup(sd_bus_message* m, void* self, sd_bus_error* error);
  static const sd_bus_vtable* VTable();

  std::function<void(UINT)> chosen_;
  std::vector<ui::TrayMenuItem> items_;
  std::uint32_t revision_ = 1;
  sd_bus* bus_ = nullptr;
  std::string path_;
  SlotPtr slot_;
};

}  // namespace dbus
