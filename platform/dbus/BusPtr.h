#pragma once
// Owning handles of sd-bus and sd-event objects.

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

#include <memory>

namespace dbus {

struct BusUnref {
  // Writes out what is queued, then closes: a last signal or reply still leaves.
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct SlotUnref {
  void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
struct MessageUnref {
  void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
struct EventUnref {
  void operator()(sd_event* e) const { sd_event_unref(e); }
};

using BusPtr = std::unique_ptr<sd_bus, BusUnref>;
using SlotPtr = std::unique_ptr<sd_bus_slot, SlotUnref>;
using MessagePtr = std::unique_ptr<sd_bus_message, MessageUnref>;
using EventPtr = std::unique_ptr<sd_event, EventUnref>;

}  // namespace dbus
