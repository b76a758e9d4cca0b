/*
 * Puts a small JavaScript into KWin and answers from what it reports back over D-Bus. Make opens
 * our bus object, writes the script's file, has KWin load and start it, and then listens; the
 * order matters, since later steps use what earlier ones set up. The reports end up in object_,
 * which Front() reads. The destructor takes the steps back: listening, loaded script, file.
 */
#include "platform/focus/KWinFrontSource.h"

#include "platform/sys/AtomicFile.h"

namespace focus {

namespace {

using dbus::Sd;

constexpr const char* kKWinName = "org.kde.KWin";
constexpr const char* kScriptingPath = "/Scripting";
constexpr const char* kScriptingInterface = "org.kde.kwin.Scripting";

// Plasma 6 renamed the activation signal and the active window; the script takes whichever the
// running KWin has. An X window's id is there only for X windows (0 or missing for Wayland
// ones). callDBus sends whole JavaScript numbers as 32-bit integers, strings as strings.
constexpr const char* kScriptText = R"(// Tells the mouse's monitor which window is in front.
const service = "@BUS@";
const path = "@PATH@";
const iface = "@INTERFACE@";

function tell(window) {
    if (!window) {
        callDBus(service, path, iface, "@METHOD@", "", "", 0, 0);
        return;
    }
    const xWindow = window.windowId ? window.windowId : 0;
    callDBus(service, path, iface, "@METHOD@", String(window.resourceClass || ""),
             String(window.caption || ""), window.pid > 0 ? window.pid : 0, xWindow);
}

const activated = workspace.windowActivated !== undefined ? workspace.windowActivated : workspace.clientActivated;
activated.connect(tell);
tell(workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient);
)";

// The search goes on behind the inserted text, so a replacement that contains the mark is not
// replaced again. `mark` must not be empty: an empty one is found at any position and the loop
// would not end.
void ReplaceAll(std::string& text, std::string_view mark, std::string_view with) {
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size())) {
    text.replace(at, mark.size(), with);
  }
}

}  // namespace

// The values land between JavaScript double quotes exactly as given, so they must hold no quote,
// backslash or line break.
std::string KWinFrontSource::Script(const std::string& busName) {
  std::string text = kScriptText;
  ReplaceAll(text, "@BUS@", busName);
  ReplaceAll(text, "@PATH@", FrontReportObject::kPath);
  ReplaceAll(text, "@INTERFACE@", FrontReportObject::kInterface);
  ReplaceAll(text, "@METHOD@", FrontReportObject::kMethod);
  return text;
}

KWinFrontSource::KWinFrontSource(const std::string& busName, std::string scriptName, std::filesystem::path file,
                                 const sys::TraceChannel& trace)
    : scriptName_(std::move(scriptName)), file_(std::move(file)), object_(busName, kKWinName, "KWin", trace) {}

// A return of null on the way destroys `source`, and its destructor undoes what was done up to
// then; no step needs a cleanup of its own here.
std::unique_ptr<KWinFrontSource> KWinFrontSource::Make(const std::string& busName, const std::string& scriptName,
                                                       const std::filesystem::path& folder, Changed changed,
                                                       const sys::TraceChannel& trace, std::string* problem) {
  std::unique_ptr<KWinFrontSource> source(
      new KWinFrontSource(busName, scriptName, folder / (scriptName + ".js"), trace));
  // First of all, because the calls to KWin below go over this object's connection.
  if (!source->object_.Open(problem)) return nullptr;
  // KWin is given a path and not the text, so the file has to be there before loadScript.
  if (!sys::WriteFileAtomically(source->file_, Script(busName), sys::Durability::kUnsynced, problem)) return nullptr;

  sd_bus* bus = source->object_.Bus();
  (void)source->Unload();  // a run that crashed left its script loaded: it is refused by name
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  std::int32_t id = -1;
  // The second string is the name that Unload() passes to unloadScript later; both must be the
  // same.
  int r = Sd().bus_call_method(bus, kKWinName, kScriptingPath, kScriptingInterface, "loadScript", &error, &reply,
                               "ss", source->file_.c_str(), scriptName.c_str());
  dbus::MessagePtr owned(reply);
  // A negative id is a refusal too, though the call itself went well. error.message is null then,
  // and the reason is just "KWin refused the script".
  if (r < 0 || Sd().bus_message_read(reply, "i", &id) < 0 || id < 0) {
    *problem = std::string("KWin refused the script") + (error.message ? std::string(": ") + error.message : "");
    Sd().bus_error_free(&error);
    return nullptr;
  }
  // Set before "start", so that a script that was loaded but did not start is still unloaded by
  // the destructor.
  source->loaded_ = true;
  // `owned` still holds the first reply. Cleared here, a failing call cannot hand that same
  // pointer to the reset below.
  reply = nullptr;
  r = Sd().bus_call_method(bus, kKWinName, kScriptingPath, kScriptingInterface, "start", &error, &reply, "");
  owned.reset(reply);
  Sd().bus_error_free(&error);
  if (r < 0) {
    *problem = "KWin did not start the script";
    return nullptr;
  }
  // Heard from now on: the script's first call, with the window active now, waits in the queue.
  if (!source->object_.Listen(std::move(changed), problem)) return nullptr;
  return source;
}

KWinFrontSource::~KWinFrontSource() {
  // loaded_ is still false when Make gave up before KWin took the script; then KWin is not asked
  // for anything here.
  object_.Stop();
  if (loaded_) (void)Unload();  // a KWin that has gone took the script with it
  // With an error code, remove does not throw, which a destructor must not do; a file that was
  // never written is no problem either.
  std::error_code ignored;
  std::filesystem::remove(file_, ignored);
}

bool KWinFrontSource::Unload() {
  if (!object_.Bus()) return false;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int r = Sd().bus_call_method(object_.Bus(), kKWinName, kScriptingPath, kScriptingInterface, "unloadScript",
                                     &error, &reply, "s", scriptName_.c_str());
  dbus::MessagePtr owned(reply);
  Sd().bus_error_free(&error);
  // sd-bus stores a "b" into an int; a C++ bool would be too small for what it writes.
  int unloaded = 0;
  return r >= 0 && Sd().bus_message_read(reply, "b", &unloaded) >= 0 && unloaded;
}

// The X client is looked up anew at each call and goes into this answer, not back into the stored
// report.
FrontAnswer KWinFrontSource::Front() {
  FrontAnswer answer = object_.Last();
  if (answer.window) ResolveXClient(*answer.window);
  return answer;
}

}  // namespace focus
