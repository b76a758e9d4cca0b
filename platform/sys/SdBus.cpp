#include "platform/sys/SdBus.h"

#include <dlfcn.h>

#include <cassert>
#include <utility>

namespace sys {

namespace {

constexpr const char* kLibrary = "libsystemd.so.0";

const std::pair<SdBus, std::string>& Table() {
  static const std::pair<SdBus, std::string> loaded = [] {
    SdBus sd;
    // Kept open for the life of the process: handlers and objects of the bus point into it.
    void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::pair{sd, std::string("dlopen ") + kLibrary + ": " + ::dlerror()};
    std::string missing;
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(library, name));
      if (!fn && missing.empty()) missing = std::string(kLibrary) + " has no " + name;
    };
#define SYS_SD_BUS_BIND(name) bind(sd.name, "sd_" #name);
    SYS_SD_BUS_FUNCTIONS(SYS_SD_BUS_BIND)
#undef SYS_SD_BUS_BIND
    bind(sd.object_vtable_format, "sd_bus_object_vtable_format");
    return std::pair{sd, missing};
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
  start.x.start.vtable_format_reference = object_vtable_format;
  return start;
}

}  // namespace sys
