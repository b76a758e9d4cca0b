#include "brennic/Program.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "BuildVersion.h"
#include "DesktopNames.h"

#include "brennic/CommandLine.h"
#include "brennic/InjectorChoice.h"
#include "brennic/LanguageLibrary.h"
#include "brennic/common/MonitorTrace.h"
#include "brennic/device/HidLinkLibrary.h"
#include "brennic/monitor/MonitorApp.h"
#include "brennic/res/TrayIconImage.h"
#include "brennic/settings/AppPaths.h"
#include "brennic/common/MonitorTrace.h"
#include "platform/focus/FrontSourceChoice.h"
#include "platform/pointer/SessionPointerStore.h"
#include "platform/sys/DesktopSession.h"
#include "platform/pointer/PointerSettings.h"
#include "platform/sys/Process.h"
#include "platform/sys/RegistryStore.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageQueue.h"

namespace brennic {

namespace {

// Turns the session's end signals into WM_CLOSE for the monitor's window, on a thread of its
// own: a signal handler could not post a message safely. The signals are blocked in every
// thread before any other starts, so only this one receives them. A signal that comes while
// the window is still being made is remembered, and the window is closed once it exists.
//
// A session that ends its programs waits a few seconds before it kills them, and the mouse
// should hear that the host goes (the shut-down's host-state command): the monitor ends within
// kEndLimit of the first signal, whatever it was doing. Past that (a loop that does not come
// back to the window's messages), it ends at once without the rest of its shut-down.
class EndSignals {
public:
  static constexpr auto kEndLimit = std::chrono::milliseconds(2500);

  EndSignals() {
    sigemptyset(&set_);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set_, s);
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
  }
  ~EndSignals() {
    if (thread_.joinable()) {
      stopping_ = true;
      pthread_kill(thread_.native_handle(), SIGHUP);
      thread_.join();
    }
  }
  void Watch(const std::atomic<HWND>& window) {
    thread_ = std::thread([this, &window] {
      int signal = 0;
      while (!stopping_) {
        if (!requested_) {
          if (sigwait(&set_, &signal) != 0) return;
        } else if (!WaitUntil(deadline_, &signal)) {
          if (stopping_) return;
          trace.Diagnostic("still running " + std::to_string(kEndLimit.count()) + " ms after the signal to end; ending now");
          std::_Exit(CMonitorApp::kExitOk);
        }
        if (stopping_) return;
        if (!requested_) deadline_ = std::chrono::steady_clock::now() + kEndLimit;
        requested_ = true;
        if (HWND w = window.load()) ::PostMessage(w, WM_CLOSE);
      }
    });
  }
  // The window exists: `window` names it from now on, and an end asked for already closes it.
  void WindowMade(std::atomic<HWND>& window, HWND made) {
    window = made;
    if (requested_) ::PostMessage(made, WM_CLOSE);
  }

private:
  // Waits for one of the signals until `deadline`; false when the time ran out.
  bool WaitUntil(std::chrono::steady_clock::time_point deadline, int* signal) {
    for (;;) {
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return false;
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
      const int got = sigtimedwait(&set_, nullptr, &wait);
      if (got > 0) {
        *signal = got;
        return true;
      }
      if (errno == EAGAIN) return false;  // otherwise interrupted: wait on
    }
  }

  sigset_t set_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> requested_{false};
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

}  // namespace

int RunBrennic(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<CommandLine> line = ParseCommandLine(args, &error);
  if (!line) {
    err << "brennic: " << error << '\n' << kUsage;
    return kExitUsage;
  }
  if (line->action == CommandLine::Action::kHelp) {
    out << kUsage;
    return CMonitorApp::kExitOk;
  }
  if (line->action == CommandLine::Action::kVersion) {
    out << "brennic " << build_info::kVersion << '\n';
    return CMonitorApp::kExitOk;
  }

  std::string problem;
  const std::optional<InjectorKind> injectorKind =
      RequestedInjector(line->injector, std::getenv(kInjectorVariable), &problem);
  if (!injectorKind) {
    err << "brennic: " << problem << '\n';
    return CMonitorApp::kExitFailed;
  }

  EndSignals signals;
  std::unique_ptr<ui::Backend> backend = ui::OpenBackend(line->headless);
  // A monitor nobody can see or reach serves nothing: without a display it ends at once.
  if (!backend) {
    const char* display = std::getenv("DISPLAY");
    err << "brennic: cannot open display \"" << (display ? display : "") << "\"\n";
    return CMonitorApp::kExitFailed;
  }
  ui::Desktop desktop(std::move(backend));

  const std::filesystem::path programDir = HidLinkLibrary::ProgramDirectory();
  const std::optional<AppPaths> paths = ResolveAppPaths(programDir, &problem);
  if (!paths) {
    err << "brennic: cannot start: " << problem << '\n';
    return CMonitorApp::kExitFailed;
  }

  HidLinkLibrary bridge;
  (void)bridge.Load(programDir, &CMonitorWnd::PostFromBridge);  // without it the monitor runs on, with no mouse
  LanguageLibrary texts;
  (void)texts.Load(programDir);  // without it the tray texts are empty

  std::optional<Injectors> injectors = ChooseInjectors(
      *injectorKind, line->headless, desktop.GetBackend(),
      [](std::string* error) { return input::OpenUinputPort(input::kUinputPath, error); }, &problem);
  if (!injectors) {
    err << "brennic: " << problem << '\n';
    return CMonitorApp::kExitFailed;
  }
  trace.Line(injectors->chosen);
  sys::RegistryStore registry(sys::RegistryStore::DefaultPath());
  // Each profile's pointer settings go where the session's desktop keeps them (PointerSettings.h).
  const sys::DesktopSession session = sys::DetectDesktopSession();
  const std::unique_ptr<pointer::DesktopPointerStore> desktopPointer = pointer::MakeDesktopPointerStore(session, trace);
  pointer::PointerSettings pointer(registry, desktop.GetBackend().Pointer(), desktopPointer.get());
  ShellProgramStarter programs;

  // Which program is in front, as the session's desktop tells it; a change reaches the window
  // as a message once the window exists.
  std::atomic<HWND> window{nullptr};
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const focus::FrontSourceNames names{
      .busName = desktop_names::kBusName,
      .kwinScript = desktop_names::kKWinScript,
      .gnome = {.modules = desktop_names::kGnomeExtensionModules, .imports = desktop_names::kGnomeExtensionImports},
      .scriptFolder = runtime && *runtime == '/' ? runtime : paths->dataDir.string(),
  };
  const std::unique_ptr<focus::FrontProgramSource> front = focus::MakeFrontProgramSource(
      session,
      [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
      },
      names,
      [&window] {
        if (HWND w = window.load()) ::PostMessage(w, Monitor::kFrontChangedMessage);
      },
      trace);

  MonitorSetup setup{
      .paths = *paths,
      .bridge = bridge,
      .clock = sys::RealClock(),
      .keys = *injectors->keys,
      .macroKeys = *injectors->macroKeys,
      .registry = registry,
      .pointer = pointer,
      .programs = programs,
      .text = [&texts](unsigned id) { return texts.Text(id); },
      .executableOf = [](DWORD pid) { return sys::ProgramNameOfProcess(static_cast<int>(pid)).value_or(""); },
      .trayIcon = MakeTrayIcons(programDir),
      .fromLauncher = line->fromLauncher,
      .front = front.get(),
  };

  CMonitorApp app(setup);
  app.m_lpCmdLine = line->appArgument;
  signals.Watch(window);
  // As AfxWinMain, with the window made known to the signal thread once it exists.
  int code = 0;
  app.m_nThreadID = ui::GetCurrentThreadId();
  if (!app.InitInstance()) {
    code = app.ExitInstance();
  } else {
    signals.WindowMade(window, app.Window()->m_hWnd);
    code = app.Run();
  }
  window = nullptr;
  if (desktop.DisplayGone()) {
    const char* display = std::getenv("DISPLAY");
    trace.Diagnostic(std::string("the display \"") + (display ? display : "") +
                     "\" has gone (the desktop ended); the monitor ends");
  }
  bridge.Unload();
  texts.Unload();
  return code;
}

}  // namespace brennic
