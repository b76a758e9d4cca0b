#include "platform/pointer/GSettingsPointerStore.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <filesystem>
#include <string>

#include "platform/sys/LibraryBinder.h"
#include "platform/pointer/PointerScales.h"

namespace pointer {

namespace {

constexpr const char* kGioLibrary = "libgio-2.0.so.0";
constexpr const char* kSpeedKey = "speed";
constexpr const char* kProfileKey = "accel-profile";
constexpr const char* kDoubleClickKey = "double-click";
constexpr const char* kLeftHandedKey = "left-handed";

// The few GIO functions the store calls, resolved once. The library stays loaded for the rest
// of the process: GLib registers types that cannot be unloaded.
struct Gio {
  decltype(&g_settings_schema_source_get_default) sourceDefault = nullptr;
  decltype(&g_settings_schema_source_lookup) lookup = nullptr;
  decltype(&g_settings_schema_has_key) hasKey = nullptr;
  decltype(&g_settings_schema_unref) schemaUnref = nullptr;
  decltype(&g_settings_new_full) settingsNew = nullptr;
  decltype(&g_settings_get_double) getDouble = nullptr;
  decltype(&g_settings_set_double) setDouble = nullptr;
  decltype(&g_settings_get_int) getInt = nullptr;
  decltype(&g_settings_set_int) setInt = nullptr;
  decltype(&g_settings_get_boolean) getBoolean = nullptr;
  decltype(&g_settings_set_boolean) setBoolean = nullptr;
  decltype(&g_settings_get_string) getString = nullptr;
  decltype(&g_settings_set_string) setString = nullptr;
  decltype(&g_settings_sync) sync = nullptr;
  decltype(&g_object_unref) objectUnref = nullptr;
  decltype(&g_free) free = nullptr;
  decltype(&g_settings_backend_get_default) backendDefault = nullptr;
  decltype(&g_type_name_from_instance) typeName = nullptr;
  decltype(&g_get_user_config_dir) configDir = nullptr;
  decltype(&g_key_file_new) keyFileNew = nullptr;
  decltype(&g_key_file_load_from_file) keyFileLoad = nullptr;
  decltype(&g_key_file_free) keyFileFree = nullptr;
  decltype(&g_error_free) errorFree = nullptr;

  // Null, with the reason in `problem`, when the library or one of its functions is missing.
  static const Gio* Load(std::string* problem) {
    static const std::pair<Gio, std::string> loaded = [] {
      Gio gio;
      sys::LibraryBinder library(kGioLibrary);
      library.Bind(gio.sourceDefault, "g_settings_schema_source_get_default");
      library.Bind(gio.lookup, "g_settings_schema_source_lookup");
      library.Bind(gio.hasKey, "g_settings_schema_has_key");
      library.Bind(gio.schemaUnref, "g_settings_schema_unref");
      library.Bind(gio.settingsNew, "g_settings_new_full");
      library.Bind(gio.getDouble, "g_settings_get_double");
      library.Bind(gio.setDouble, "g_settings_set_double");
      library.Bind(gio.getInt, "g_settings_get_int");
      library.Bind(gio.setInt, "g_settings_set_int");
      library.Bind(gio.getBoolean, "g_settings_get_boolean");
      library.Bind(gio.setBoolean, "g_settings_set_boolean");
      library.Bind(gio.getString, "g_settings_get_string");
      library.Bind(gio.setString, "g_settings_set_string");
      library.Bind(gio.sync, "g_settings_sync");
      library.Bind(gio.objectUnref, "g_object_unref");
      library.Bind(gio.free, "g_free");
      library.Bind(gio.backendDefault, "g_settings_backend_get_default");
      library.Bind(gio.typeName, "g_type_name_from_instance");
      library.Bind(gio.configDir, "g_get_user_config_dir");
      library.Bind(gio.keyFileNew, "g_key_file_new");
      library.Bind(gio.keyFileLoad, "g_key_file_load_from_file");
      library.Bind(gio.keyFileFree, "g_key_file_free");
      library.Bind(gio.errorFree, "g_error_free");
      return std::pair{gio, library.Problem()};
    }();
    if (!loaded.second.empty()) {
      if (problem) *problem = loaded.second;
      return nullptr;
    }
    return &loaded.first;
  }
};

// GIO's keyfile backend, and the file it keeps the settings in.
constexpr const char* kKeyfileBackend = "GKeyfileSettingsBackend";

// Why GIO's settings cannot be trusted to keep the user's file ("" when they can). The keyfile
// backend reads its file once and writes back all it holds at each change: where GLib could not
// read the file (a line before the first group is enough), that is the defaults and our keys
// alone, and every other program's settings in the file would be lost. The file is read here as
// GLib reads it; a missing file loses nothing. Other backends keep no such file.
std::string KeyfileProblem(const Gio& gio) {
  GSettingsBackend* backend = gio.backendDefault();
  const char* type = backend ? gio.typeName(reinterpret_cast<GTypeInstance*>(backend)) : nullptr;
  const bool keyfile = type && std::string_view(type) == kKeyfileBackend;
  if (backend) gio.objectUnref(backend);
  if (!keyfile) return {};
  const std::filesystem::path file = std::filesystem::path(gio.configDir()) / "glib-2.0" / "settings" / "keyfile";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  GKeyFile* parsed = gio.keyFileNew();
  GError* error = nullptr;
  const bool read = gio.keyFileLoad(parsed, file.c_str(), G_KEY_FILE_KEEP_COMMENTS, &error) != FALSE;
  gio.keyFileFree(parsed);
  if (read) return {};
  std::string why = file.string() + " cannot be read" + (error && error->message ? std::string(": ") + error->message : "");
  if (error) gio.errorFree(error);
  return why;
}

}  // namespace

struct GSettingsPointerStore::Settings {
  const Gio& gio;
  GSettings* settings;
  // Keys of older schemas may be missing: those settings are not kept there.
  bool hasProfile;
  bool hasLeftHanded;
  ~Settings() { gio.objectUnref(settings); }
};

GSettingsPointerStore::GSettingsPointerStore(const sys::TraceChannel& trace) : trace_(trace) {}
GSettingsPointerStore::~GSettingsPointerStore() = default;

GSettingsPointerStore::Settings* GSettingsPointerStore::Open() {
  if (opened_) return settings_.get();
  opened_ = true;
  std::string problem;
  const Gio* gio = Gio::Load(&problem);
  if (!gio) {
    trace_.Diagnostic("GNOME pointer settings unavailable: " + problem);
    return nullptr;
  }
  // Looked up first: GIO aborts the process when asked for settings of a schema it lacks.
  GSettingsSchemaSource* source = gio->sourceDefault();
  GSettingsSchema* schema = source ? gio->lookup(source, kSchema, TRUE) : nullptr;
  if (!schema) {
    trace_.Diagnostic(std::string("GNOME pointer settings unavailable: schema ") + kSchema + " is not installed");
    return nullptr;
  }
  const bool complete = gio->hasKey(schema, kSpeedKey) && gio->hasKey(schema, kDoubleClickKey);
  const bool hasProfile = gio->hasKey(schema, kProfileKey);
  const bool hasLeftHanded = gio->hasKey(schema, kLeftHandedKey);
  GSettings* settings = complete ? gio->settingsNew(schema, nullptr, nullptr) : nullptr;
  gio->schemaUnref(schema);
  if (!settings) {
    trace_.Diagnostic(std::string("GNOME pointer settings unavailable: schema ") + kSchema + " lacks " +
                      kSpeedKey + " or " + kDoubleClickKey);
    return nullptr;
  }
  settings_.reset(new Settings{*gio, settings, hasProfile, hasLeftHanded});
  return settings_.get();
}

bool GSettingsPointerStore::CanHold(PointerSetting setting, int value) const {
  switch (setting) {
    case PointerSetting::kSpeed:
    case PointerSetting::kAcceleration:
    case PointerSetting::kButtonsSwapped: return true;
    case PointerSetting::kDoubleClickTime: return value > 0;
    case PointerSetting::kWheelScrollLines:
    case PointerSetting::kWheelScrollChars: return false;
  }
  return false;
}

bool GSettingsPointerStore::Trusted(const Settings& s) {
  const std::string problem = KeyfileProblem(s.gio);
  if (problem.empty()) {
    keyfileProblem_.clear();
    return true;
  }
  // Said once while it lasts; the file may be mended while the program runs.
  if (problem != keyfileProblem_) {
    trace_.Diagnostic("GNOME pointer settings left alone: " + problem);
    keyfileProblem_ = problem;
  }
  return false;
}

PointerValues GSettingsPointerStore::Read() {
  PointerValues v;
  Settings* s = Open();
  if (!s || !Trusted(*s)) return v;  // GIO's values would be its defaults, not the user's
  const Gio& gio = s->gio;
  v.speed = SpeedOfLibinput(gio.getDouble(s->settings, kSpeedKey));
  if (s->hasProfile) {
    gchar* profile = gio.getString(s->settings, kProfileKey);
    v.accelerated = AcceleratedOfGnomeProfile(profile ? profile : "");
    gio.free(profile);
  }
  if (const int ms = gio.getInt(s->settings, kDoubleClickKey); ms > 0) v.doubleClickMs = ms;
  if (s->hasLeftHanded) v.swapped = gio.getBoolean(s->settings, kLeftHandedKey) != FALSE;
  return v;
}

bool GSettingsPointerStore::Write(const PointerValues& v) {
  Settings* s = Open();
  if (!s || !Trusted(*s)) return false;
  const Gio& gio = s->gio;
  // A key that is locked down or refuses the value leaves the desktop's value as it was.
  std::string refused;
  auto check = [&](gboolean done, const char* key) {
    if (!done) refused += refused.empty() ? key : std::string(", ") + key;
  };
  if (v.speed) check(gio.setDouble(s->settings, kSpeedKey, LibinputSpeedOf(*v.speed)), kSpeedKey);
  if (v.accelerated && s->hasProfile) {
    check(gio.setString(s->settings, kProfileKey, std::string(GnomeProfileOf(*v.accelerated)).c_str()), kProfileKey);
  }
  if (v.doubleClickMs && *v.doubleClickMs > 0) {
    check(gio.setInt(s->settings, kDoubleClickKey, *v.doubleClickMs), kDoubleClickKey);
  }
  if (v.swapped && s->hasLeftHanded) check(gio.setBoolean(s->settings, kLeftHandedKey, *v.swapped), kLeftHandedKey);
  // Written through before we return: the session's settings daemon applies them from there.
  gio.sync();
  if (!refused.empty()) {
    trace_.Diagnostic(std::string("GNOME pointer settings: ") + kSchema + " refused " + refused);
    return false;
  }
  return true;
}

}  // namespace pointer
