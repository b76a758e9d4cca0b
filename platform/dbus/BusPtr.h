#pragma once
// Owning handles of sd-bus and sd-event objects, and the library they come from.

#include <memory>

#include "platform/sys/SdBus.h"

namespace dbus {

// libsystemd's functions. Every object of this folder exists only on a connection, which is
// made once the library has loaded (SessionTray), so their code calls through this.
inline const sys::SdBus& Sd() { return sys::SdBus::Loaded(); }

struct BusUnref {
  // Writes out what is queued, then closes: a last signal or reply still leaves.
  void operator()(sd_bus* bus) const { Sd().bus_flush_close_unref(bus); }
};
struct SlotUnref {
  void operator()(sd_bus_slot* slot) const { Sd().bus_slot_unref(slot); }
};
struct MessageUnref {
  void operator()(sd_bus_message* m) const { Sd().bus_message_unref(m); }
};
struct EventUnref {
  void operator()(sd_event* e) const { Sd().event_unref(e); }
};
struct SourceUnref {
  void operator()(sd_event_source* s) const { Sd().event_source_unref(s); }
};

using BusPtr = std::unique_ptr<sd_bus, BusUnref>;
using SlotPtr = std::unique_ptr<sd_bus_slot, SlotUnref>;
using MessagePtr = std::unique_ptr<sd_bus_message, MessageUnref>;
using EventPtr = std::unique_ptr<sd_event, EventUnref>;
using SourcePtr = std::unique_ptr<sd_event_source, SourceUnref>;

}  // namespace dbus
