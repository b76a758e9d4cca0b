#pragma once
// libsystemd's sd-bus and sd-event, loaded (dlopen) the first time a program reaches for a bus
// rather than linked. Linked, the library and the six it pulls in (gcrypt, gpg-error, zstd,
// lz4, lzma, cap) are mapped and relocated at every start and cost about 1.2 MiB of resident
// memory, bus or no bus; most runs of the programs never speak on one.
//
// Callers use the functions through the table: `sd->bus_open_user(&bus)` for
// `sd_bus_open_user(&bus)`. Vtables are made with VTableStart() instead of
// SD_BUS_VTABLE_START, whose format reference would link the library back in.

#include <systemd/sd-bus.h>
#include <systemd/sd-event.h>

#include <string>

namespace sys {

// Each function of libsystemd the programs call, named without its "sd_" prefix.
#define SYS_SD_BUS_FUNCTIONS(X)                                                                       \
  X(bus_open_user)                                                                                    \
  X(bus_open_system)                                                                                  \
  X(bus_flush)                                                                                        \
  X(bus_flush_close_unref)                                                                            \
  X(bus_set_method_call_timeout)                                                                      \
  X(bus_attach_event)                                                                                 \
  X(bus_detach_event)                                                                                 \
  X(bus_match_signal)                                                                                 \
  X(bus_get_unique_name)                                                                              \
  X(bus_add_match)                                                                                    \
  X(bus_request_name)                                                                                 \
  X(bus_add_object_vtable)                                                                            \
  X(bus_slot_unref)                                                                                   \
  X(bus_call)                                                                                         \
  X(bus_call_method)                                                                                  \
  X(bus_call_method_async)                                                                            \
  X(bus_send)                                                                                         \
  X(bus_emit_signal)                                                                                  \
  X(bus_reply_method_return)                                                                          \
  X(bus_message_new_method_call)                                                                      \
  X(bus_message_new_method_return)                                                                    \
  X(bus_message_new_signal)                                                                           \
  X(bus_message_set_expect_reply)                                                                     \
  X(bus_message_unref)                                                                                \
  X(bus_message_append)                                                                               \
  X(bus_message_append_array)                                                                         \
  X(bus_message_read)                                                                                 \
  X(bus_message_read_array)                                                                           \
  X(bus_message_skip)                                                                                 \
  X(bus_message_open_container)                                                                       \
  X(bus_message_close_container)                                                                      \
  X(bus_message_enter_container)                                                                      \
  X(bus_message_exit_container)                                                                       \
  X(bus_message_get_member)                                                                           \
  X(bus_message_get_sender)                                                                           \
  X(bus_message_get_error)                                                                            \
  X(bus_message_is_method_error)                                                                      \
  X(bus_error_free)                                                                                   \
  X(bus_error_setf)                                                                                   \
  X(bus_error_is_set)                                                                                 \
  X(event_new)                                                                                        \
  X(event_unref)                                                                                      \
  X(event_run)                                                                                        \
  X(event_get_fd)                                                                                     \
  X(event_add_time_relative)                                                                          \
  X(event_source_unref)

struct SdBus {
#define SYS_SD_BUS_MEMBER(name) decltype(&sd_##name) name = nullptr;
  SYS_SD_BUS_FUNCTIONS(SYS_SD_BUS_MEMBER)
#undef SYS_SD_BUS_MEMBER
  // The library's vtable format mark, which sd_bus_add_object_vtable reads from a vtable's
  // first entry to learn its layout.
  const unsigned* object_vtable_format = nullptr;

  // The table, loading the library on the first call; null, with the reason in `problem`,
  // when the library or one of its functions is missing. Thread-safe.
  static const SdBus* Load(std::string* problem = nullptr);
  // The table once Load() has succeeded in this process; code that runs only on a bus
  // connection (its handlers, the owners of its objects) reaches it here.
  static const SdBus& Loaded();

  // The first entry of a vtable, as SD_BUS_VTABLE_START(flags) makes it.
  sd_bus_vtable VTableStart(std::uint64_t flags = 0) const;
};

}  // namespace sys
