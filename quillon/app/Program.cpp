/*
 * Turns the command line into one run of the program and its exit status. ParseOptions fills an
 * Options or gives one reason for refusing; RunQuillon then passes through stages that can each
 * end the run early, from the version and the window backend to the script and the devices. What
 * survives them is built as locals and lent to the application object by reference or pointer, so
 * the order of declaration is also the order of lifetime. The main window calls back during its
 * initialisation to start the device events and the driver.
 */
#include "quillon/app/Program.h"

#include <charconv>
#include <cstdlib>
#include <memory>

#include "BuildVersion.h"

#include "platform/hid/HidrawBackend.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Clock.h"
#include "platform/pointer/SessionPointerStore.h"
#include "platform/sys/DesktopSession.h"
#include "platform/sys/MessageCatalog.h"
#include "platform/sys/SessionLanguage.h"
#include "platform/pointer/PointerSettings.h"
#include "platform/sys/RegistryStore.h"
#include "platform/ui/Desktop.h"
#include "quillon/app/DeviceEvents.h"
#include "quillon/app/QuillonApp.h"
#include "quillon/app/RunDriver.h"
#include "quillon/app/Script.h"
#include "quillon/ctl/SimFirmware.h"
#include "quillon/res/Dialogs.h"
#include "sim/TxRxBackend.h"

namespace app {

namespace {

// Diagnostics of the desktop's settings; its traces are on with QUILLON_TRACE=1.
sys::TraceChannel trace{"quillon", "QUILLON_TRACE"};

constexpr int kFailed = 1;
constexpr int kUsageError = 2;
// 1 << 20 is 1,048,576 bytes, the limit given to the script read.
constexpr std::size_t kMaxScriptBytes = 1 << 20;
// The window's message catalog: quillon.mo (po/README.md).
constexpr const char* kTextDomain = "quillon";
constexpr const char* kProbeText = N_("确定");

// The whole text must be one non-negative int. "250" gives 250; "250ms" stops the parse before the
// end and gives none, as do "-5", an empty text and a number too large for int.
std::optional<int> Milliseconds(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::string CannotOpenDisplay() {
  const char* display = std::getenv("DISPLAY");
  // getenv gives null when DISPLAY is unset, and a string must not be built from null, so that
  // case shows as empty quotes.
  return std::string("cannot open display \"") + (display ? display : "") + '"';
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
  Options o;
  auto fail = [&](const std::string& what) -> std::optional<Options> {
    if (error) *error = what;
    return std::nullopt;
  };
  // Matches only the name followed by "=". "--scale=2" gives "2" and "--scale=" an empty value,
  // while a bare "--scale" or "--scaled=2" gives none and ends up as an unknown argument.
  auto value = [](const std::string& arg, std::string_view name) -> std::optional<std::string> {
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=')
      return arg.substr(name.size() + 1);
    return std::nullopt;
  };
  for (const std::string& arg : args) {
    // The bare form is compared first because the value helper does not match it. "--simulate="
    // with nothing after it leaves the state path empty, which means the same as the bare form.
    if (arg == "--simulate") {
      o.simulate = true;
    } else if (auto v = value(arg, "--simulate")) {
      o.simulate = true;
      o.statePath = *v;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (auto v = value(arg, "--lang")) {
      std::string language;
      if (!sys::LanguageOption(*v, &language)) return fail("--lang takes zh or en: " + *v);
      o.language = language;
    } else if (auto v = value(arg, "--scale")) {
      if (*v != "1" && *v != "2") return fail("--scale takes 1 or 2: " + *v);
      o.scale = *v == "2" ? 2 : 1;
    } else if (auto v = value(arg, "--script")) {
      o.scriptPath = *v;
    } else if (auto v = value(arg, "--screenshot")) {
      o.screenshotPath = *v;
    } else if (auto v = value(arg, "--exit-after")) {
      o.exitAfterMs = Milliseconds(*v);
      if (!o.exitAfterMs) return fail("--exit-after takes milliseconds: " + *v);
    } else {
      return fail("unknown argument: " + arg);
    }
  }
  // Checked after the loop, so the two options may come in either order.
  if (!o.screenshotPath.empty() && !o.exitAfterMs) return fail("--screenshot needs --exit-after");
  return o;
}

int RunQuillon(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<Options> options = ParseOptions(args, &error);
  if (!options) {
    err << "quillon: " << error << '\n' << kUsage;
    return kUsageError;
  }

  if (options->version) {
    out << "quillon " << build_info::kVersion << '\n';
    return 0;
  }

  // The texts in the session's language (or the one asked for), before anything shows them.
  const std::string language = options->language.value_or(sys::SessionLanguage());
  if (auto catalog = sys::MessageCatalog::Program().Open(kTextDomain, language, sys::CatalogFolders())) {
    // A text as the catalog gives it: the catalog was read, not only found.
    trace.Line("texts in " + language + " from " + *catalog + " (\"" + kProbeText + "\" reads \"" +
               sys::Translate(kProbeText) + "\")");
  } else if (!language.empty()) {
    trace.Line("no catalog for " + language + ": the texts are the system's own");
  }

  // A real window when there is a display; headless only when asked for, so a run that was
  // meant to show a window never goes on invisibly.
  std::unique_ptr<ui::Backend> backend = ui::OpenBackend(options->headless, options->scale);
  // Help waits until the backend has been tried because it names the one a run would use. With no
  // display it still prints and returns 0, which is why this stands before the null check.
  if (options->help) {
    out << kUsage << "backend: " << (backend ? backend->Name() : "none, " + CannotOpenDisplay()) << '\n';
    return 0;
  }
  if (!backend) {
    err << "quillon: " << CannotOpenDisplay() << '\n';
    return kFailed;
  }

  // The script is read and parsed before any device is opened or window made, so a bad one ends
  // the run with nothing started.
  std::vector<ScriptAction> script;
  if (!options->scriptPath.empty()) {
    sys::FileContent content = sys::ReadFileLimited(options->scriptPath, kMaxScriptBytes);
    if (content.status != sys::FileStatus::kRead) {
      err << "quillon: cannot read the script " << options->scriptPath << '\n';
      return kUsageError;
    }
    auto parsed = ParseScript(content.data, &error);
    if (!parsed) {
      err << "quillon: " << options->scriptPath << " " << error << '\n';
      return kUsageError;
    }
    script = std::move(*parsed);
  }

  // The devices: the simulator with its state file, or hidraw with the udev monitor.
  std::unique_ptr<hid::Backend> hid;
  std::unique_ptr<DeviceEvents> events;
  if (options->simulate) {
    const sim::TxRxFirmware firmware = device::SimulatedFirmware();
    // Inside this block the name hides the window backend. The concrete type is kept until the
    // events object has been given its reference; moving the pointer into hid afterwards leaves
    // the simulator at the same address.
    std::unique_ptr<sim::TxRxBackend> backend;
    // With no state file, events stays null, and the later uses test for that.
    if (options->statePath.empty()) {
      backend = std::make_unique<sim::TxRxBackend>(firmware, sim::DefaultTxRxState(firmware.defaults));
    } else {
      backend = sim::TxRxBackend::Open(firmware, options->statePath, &error);
      if (!backend) {
        err << "quillon: " << error << '\n';
        return kFailed;
      }
      events = std::make_unique<SimDeviceEvents>(*backend, options->statePath);
    }
    hid = std::move(backend);
  } else {
    hid = std::make_unique<hid::HidrawBackend>();
    events = std::make_unique<UdevDeviceEvents>();
  }

  // Must be read before the next statement moves the backend into the desktop and leaves this
  // pointer null.
  const bool headless = backend->Name() == "headless";
  // Scripts go through the backend's own input: the desktop's routing headless, the display
  // server on a real display.
  ui::Desktop desktop(std::move(backend));
  ui::InputDriver* input = desktop.GetBackend().SyntheticInput();
  // Only a script with actions needs synthetic input. Without one the driver is given the null
  // pointer and the run goes on.
  if (!script.empty() && !input) {
    err << "quillon: the " << desktop.GetBackend().Name() << " backend cannot play scripts\n";
    return kFailed;
  }
  res::RegisterResources(desktop.Resources());

  sys::RegistryStore store(sys::RegistryStore::DefaultPath());
  // Pointer settings go where the session's desktop keeps them, and take effect live where the
  // display has an equivalent that the desktop does not apply itself.
  const std::unique_ptr<pointer::DesktopPointerStore> desktopPointer =
      pointer::MakeDesktopPointerStore(sys::DetectDesktopSession(), trace);
  pointer::PointerSettings pointer(store, desktop.GetBackend().Pointer(), desktopPointer.get());

  // The setup refers to hid, pointer and store, and app is declared after all of them, so it is
  // destroyed before anything it uses.
  WatchSetup setup{*hid, sys::RealClock(), &pointer};
  setup.store = &store;
  NotificationTarget target;
  RunDriver driver(desktop, input);
  driver.Play(std::move(script));
  if (options->exitAfterMs) driver.ExitAfter(*options->exitAfterMs, options->screenshotPath);

  bool started = true;
  // The callback runs at the end of the dialog's initialisation, inside AfxWinMain, when the
  // window handle exists. It captures this function's locals by reference, which hold because
  // AfxWinMain returns only after the dialog has ended.
  CQuillonApp app(
      setup,
      [&](CQuillonDlg& dialog) {
        target.Set(dialog.m_hWnd);
        // A failed start of the notifications is reported but does not end the run.
        if (events && !events->Start(target, &error)) {
          err << "quillon: device notifications are off: " << error << '\n';
        }
        // The result is kept and judged after the window has closed, since the callback has no way
        // to return a status.
        started = driver.Start(dialog.m_hWnd);
      },
      headless ? std::optional<CPoint>(CPoint(0, 0)) : std::nullopt);
  AfxWinMain(app);
  // The window is gone, so its handle is taken away first; the events may still be running until
  // Stop.
  target.Set(nullptr);
  if (events) events->Stop();
  if (!started) {
    err << "quillon: the run driver could not start\n";
    return kFailed;
  }
  // The path is printed only when the driver ended with 0, so a caller can take the line as a sign
  // that the run succeeded.
  if (!options->screenshotPath.empty() && driver.ExitCode() == 0) out << options->screenshotPath << '\n';
  return driver.ExitCode();
}

}  // namespace app
