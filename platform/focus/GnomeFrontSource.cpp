#include "platform/focus/GnomeFrontSource.h"

#include <cstdlib>

namespace focus {

namespace {

using dbus::Sd;

constexpr const char* kShellName = "org.gnome.Shell";
constexpr const char* kShellPath = "/org/gnome/Shell";
constexpr const char* kExtensionsInterface = "org.gnome.Shell.Extensions";
// ExtensionState of the shell's extension system: 1 is an extension that runs (ENABLED up to
// 44, ACTIVE from 45 on, the same number).
constexpr double kStateRunning = 1;

// The "state" of an extension's info (a{sv}), read where the message stands; nothing when the
// info has none (the shell knows no such extension).
std::optional<double> StateOfInfo(sd_bus_message* m) {
  std::optional<double> state;
  if (Sd().bus_message_enter_container(m, 'a', "{sv}") <= 0) return state;
  while (Sd().bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    if (Sd().bus_message_read(m, "s", &key) < 0) break;
    double value = 0;
    if (std::string_view(key) == "state" && Sd().bus_message_enter_container(m, 'v', "d") > 0 &&
        Sd().bus_message_read(m, "d", &value) >= 0) {
      state = value;
      (void)Sd().bus_message_exit_container(m);
    } else if (Sd().bus_message_skip(m, "v") < 0) {
      break;
    }
    (void)Sd().bus_message_exit_container(m);
  }
  (void)Sd().bus_message_exit_container(m);
  return state;
}

std::string ShellVersion(sd_bus* bus) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const char* version = nullptr;
  const int r = Sd().bus_call_method(bus, kShellName, kShellPath, "org.freedesktop.DBus.Properties", "Get", &error,
                                     &reply, "ss", kShellName, "ShellVersion");
  dbus::MessagePtr owned(reply);
  Sd().bus_error_free(&error);
  if (r < 0 || Sd().bus_message_read(reply, "v", "s", &version) < 0 || !version) return "";
  return version;
}

}  // namespace

const std::string& GnomeFrontSource::IdFor(const ExtensionIds& ids, const std::string& version) {
  // An unreadable version is taken for a new shell: the old form is the one that ends.
  const long major = version.empty() ? 0 : std::strtol(version.c_str(), nullptr, 10);
  return major != 0 && major < 45 ? ids.imports : ids.modules;
}

GnomeFrontSource::GnomeFrontSource(const std::string& busName, const sys::TraceChannel& trace)
    : object_(busName, kShellName, "GNOME Shell", trace) {}

std::unique_ptr<GnomeFrontSource> GnomeFrontSource::Make(const std::string& busName, const ExtensionIds& ids,
                                                         Changed changed, const sys::TraceChannel& trace,
                                                         std::string* problem) {
  std::unique_ptr<GnomeFrontSource> source(new GnomeFrontSource(busName, trace));
  if (!source->object_.Open(problem)) return nullptr;
  sd_bus* bus = source->object_.Bus();
  source->id_ = IdFor(ids, ShellVersion(bus));
  source->changed_ = changed;

  // Followed before it is asked for, so an enabling in between is not missed.
  sd_bus_slot* slot = nullptr;
  if (Sd().bus_match_signal(bus, &slot, kShellName, kShellPath, kExtensionsInterface, "ExtensionStateChanged",
                            &GnomeFrontSource::OnStateChanged, source.get()) >= 0)
    source->stateWatch_.reset(slot);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int r = Sd().bus_call_method(bus, kShellName, kShellPath, kExtensionsInterface, "GetExtensionInfo", &error,
                                     &reply, "s", source->id_.c_str());
  dbus::MessagePtr owned(reply);
  Sd().bus_error_free(&error);
  const std::optional<double> state = r >= 0 ? StateOfInfo(reply) : std::nullopt;
  source->enabled_ = state == kStateRunning;
  if (!source->enabled_) {
    trace.Diagnostic("GNOME Shell runs without our extension, so profiles are not switched by the program in "
                     "front; to switch them: gnome-extensions enable " + source->id_);
  }

  if (!source->object_.Listen(std::move(changed), problem)) return nullptr;
  return source;
}

std::string GnomeFrontSource::Problem() const {
  if (enabled_) return {};
  // Short: the tray's tip has room for a line.
  return "per-program profiles: gnome-extensions enable " + id_;
}

FrontAnswer GnomeFrontSource::Front() {
  FrontAnswer answer = object_.Last();
  if (answer.window) ResolveXClient(*answer.window);
  return answer;
}

int GnomeFrontSource::OnStateChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
  auto* self = static_cast<GnomeFrontSource*>(userdata);
  const char* id = nullptr;
  if (Sd().bus_message_read(m, "s", &id) < 0 || self->id_ != id) return 0;
  self->SetEnabled(StateOfInfo(m) == kStateRunning);
  return 0;
}

void GnomeFrontSource::SetEnabled(bool enabled) {
  if (enabled_.exchange(enabled) != enabled && changed_) changed_();
}

}  // namespace focus
