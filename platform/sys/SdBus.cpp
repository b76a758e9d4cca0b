/*
 * Fills a table of function pointers from libsystemd at the first request and hands out that same
 * table afterwards. Load() reports whether the table is complete; Loaded() is for code that runs
 * after a successful Load().
 */
#include "platform/sys/SdBus.h"

#include <cassert>
#include <utility>

#include "platform/sys/LibraryBinder.h"

namespace sys {

namespace {

constexpr const char* kLibrary = "libsystemd.so.0";

const std::pair<SdBus, std::string>& Table() {
  // A function-local static is initialised once even when several threads arrive together. A
  // failure is kept as well: later calls report the same problem and do not try again.
  static const std::pair<SdBus, std::string> loaded = [] {
    SdBus sd;
    LibraryBinder library(kLibrary);
// The member bus_call, for example, is bound to the symbol "sd_bus_call".
#define SYS_SD_BUS_BIND(name) library.Bind(sd.name, "sd_" #name);
    SYS_SD_BUS_FUNCTIONS(SYS_SD_BUS_BIND)
#undef SYS_SD_BUS_BIND
    library.Bind(sd.object_vtable_format, "sd_bus_object_vtable_format");
    return std::pair{sd, library.Problem()};
  }();
  return loaded;
}

}  // namespace

const SdBus* SdBus::Load(std::string* problem) {
  const auto& [sd, missing] = Table();
  if (!missing.empty()) {
    if (problem) *problem = missing;
    return nullptr;
  }
  return &sd;
}

const SdBus& SdBus::Loaded() {
  const SdBus* sd = Load();
  assert(sd && "a bus object exists only once the library is loaded");
  return *sd;
}

sd_bus_vtable SdBus::VTableStart(std::uint64_t flags) const {
  sd_bus_vtable start{};
  start.type = _SD_BUS_VTABLE_START;
  start.flags = flags;
  start.x.start.element_size = sizeof(sd_bus_vtable);
  start.x.start.features = _SD_BUS_VTABLE_PARAM_NAMES;
  // Taken from the table, so this must be called on a loaded one; in a default SdBus the pointer
  // is null.
  start.x.start.vtable_format_reference = object_vtable_format;
  return start;
}

}  // namespace sys
