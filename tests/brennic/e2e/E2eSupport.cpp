#include "tests/brennic/e2e/E2eSupport.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "brennic/LanguageLibrary.h"
#include "brennic/core/OsdLink.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/RegistryStore.h"
#include "platform/x11/XSupport.h"
// Xlib's macros after everything else.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace brennic_e2e {

namespace {

// The monitor's tray tip in an English session.
constexpr const char* kTrayTip = "VX-2741 Gaming Mouse";

// The stream is a temporary, so the file is flushed and closed before chmod and before a caller
// can run it as a script.
void WriteFile(const std::filesystem::path& path, const std::string& text, bool executable = false) {
  std::ofstream(path, std::ios::binary) << text;
  if (executable) ::chmod(path.c_str(), 0755);
}

// A file that does not exist yet reads as empty, which lets callers poll a log before its writer
// has created it.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A hard link where the file system allows it, a copy otherwise: /proc/self/exe of the
// program must name this folder, so no symbolic link.
bool Place(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::create_hard_link(from, to, ec);
  // The copy reuses `ec`, so a copy that succeeds clears the failed link's error and the result
  // speaks for the last attempt.
  if (ec) std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

// A window's name as bytes, whatever type the property has (_NET_WM_NAME first).
std::string WindowName(Display* dpy, Window w) {
  for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    // The length of 1024 counts 32-bit units, so up to 4096 bytes of the name are read.
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, property, False), 0, 1024, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
      // Only with format 8 is `count` a number of bytes; other formats give an empty name and the
      // next property is tried.
      std::string name(reinterpret_cast<const char*>(data), format == 8 ? count : 0);
      XFree(data);
      if (!name.empty()) return name;
    }
  }
  return {};
}

// The windows named `name` anywhere under `w` (viewable ones only when asked).
int CountNamed(Display* dpy, Window w, const std::string& name, bool viewableOnly) {
  int count = 0;
  if (WindowName(dpy, w) == name) {
    XWindowAttributes a;
    if (!viewableOnly || (XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable)) ++count;
  }
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (XQueryTree(dpy, w, &root, &parent, &kids, &n)) {
    // A match does not end the descent: a window and its child with the same name count as two.
    for (unsigned i = 0; i < n; ++i) count += CountNamed(dpy, kids[i], name, viewableOnly);
    if (kids) XFree(kids);
  }
  return count;
}

// The same from the root, with the X errors of the walk caught: another program's window
// (the panel's, above all) may go between the query of the tree and that of its name, and
// Xlib's default handler would end the test for it.
int CountNamedFromRoot(Display* dpy, const std::string& name, bool viewableOnly) {
  x11::InstallErrorHandler();
  x11::ErrorTrap trap(dpy);
  const int count = CountNamed(dpy, DefaultRootWindow(dpy), name, viewableOnly);
  (void)trap.Finish();  // a window gone during the walk is one not counted
  return count;
}

}  // namespace

// --- PeerOutput ---

std::string PeerOutput::Text() {
  if (fd_ >= 0) {
    // Reading the pipe consumes it, so new bytes are appended; a log file is read whole each time
    // and replaces the text.
    all_ += xtest::ReadAvailable(fd_);
  } else if (!file_.empty()) {
    all_ = ReadFile(file_);
  }
  return base_ <= all_.size() ? all_.substr(base_) : std::string();
}

// Moves the start mark instead of erasing, because a log file is read again from its beginning.
// The call to Text first takes in what has already arrived, so that counts as old.
void PeerOutput::Clear() {
  Text();
  base_ = all_.size();
}

// Searches everything since the last Clear, so a line that came before the call matches at once.
// Clear before the action whose answer is awaited.
bool PeerOutput::WaitFor(const std::string& text, std::chrono::milliseconds limit) {
  return xtest::XServer::WaitFor([&] { return Text().find(text) != std::string::npos; }, limit);
}

// --- MonitorRun ---

MonitorRun::MonitorRun() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brennic-e2e.XXXXXX").string();
  // mkdtemp fills in the X's in place. If it fails, `dir_` stays empty, Prepare returns false and
  // the destructor removes nothing.
  if (::mkdtemp(pattern.data())) dir_ = pattern;
  app_ = dir_ / "app";
  state_ = (dir_ / "mouse.state").string();
  display_ = PeerOutput(dir_ / "display.log");
}

// Processes go first, as they may still write to the folder. This uses the attached server, which
// must therefore outlive the run: the fixture declares it before the run.
MonitorRun::~MonitorRun() {
  StopMonitor();
  if (server_) {
    for (pid_t p : peers_) server_->Stop(p);
  }
  if (display_connection_) XCloseDisplay(static_cast<::Display*>(display_connection_));
  for (auto& [name, value] : savedEnv_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

bool MonitorRun::Prepare(const std::function<void(sim::FiveProfileMouse&)>& seed) {
  if (dir_.empty()) return false;
  std::filesystem::create_directories(app_);
  const std::filesystem::path bin = BRENNIC_BIN_DIR;
  for (const char* file : {"brennic", "brennicctl", "libhidlink.so", "liblexipack.so"}) {
    if (!Place(bin / file, app_ / file)) return false;
  }
  // The display program and the configuration tool the monitor starts from its folder.
  WriteFile(app_ / "osdview",
            "#!/bin/sh\nexec '" + std::string(E2E_PEER) + "' display >> '" + (dir_ / "display.log").string() + "'\n",
            true);
  WriteFile(app_ / "Option", "#!/bin/sh\necho opened >> '" + (dir_ / "option.log").string() + "'\n", true);

  const std::filesystem::path runtime = dir_ / "runtime";
  std::filesystem::create_directory(runtime);
  ::chmod(runtime.c_str(), 0700);
  const std::pair<const char*, std::string> env[] = {
      {"HIDLINK_BACKEND", "sim"},
      {"HIDLINK_SIM_STATE", state_},
      {"XDG_RUNTIME_DIR", runtime.string()},
      {"XDG_CONFIG_HOME", (dir_ / "config").string()},
      // The tray texts the tests look for are the English ones.
      {"LANG", "en_US.UTF-8"},
      {"LC_ALL", "en_US.UTF-8"},
      // The private X server hears only the display's injector; keys through uinput (where
      // /dev/uinput opens) would go to the machine's own session instead.
      {"BRENNIC_INJECTOR", "xtest"},
  };
  for (const auto& [name, value] : env) {
    const char* old = std::getenv(name);
    savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
  }
  for (const char* name : {"LANGUAGE", "LC_MESSAGES", "BRENNIC_TRACE", "HIDLINK_TRACE"}) {
    const char* old = std::getenv(name);
    savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::unsetenv(name);
  }

  sim::FiveProfileMouse mouse;
  if (seed) seed(mouse);
  WriteFile(state_, mouse.Serialize());

  // The display shows profiles and macro names.
  brennic::OsdSetting osd{};
  osd.showProfile = 1;
  osd.showMacro = 1;
  return sys::UpdateIniFile(app_ / "config.ini", [&](sys::IniFile& ini) {
    ini.SetStruct(brennic::kOsdSettingSection, brennic::kOsdSettingKey,
                  std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&osd), sizeof osd));
  });
}

void MonitorRun::Attach(xtest::XServer& server) {
  server_ = &server;
  display_connection_ = XOpenDisplay(server.Name().c_str());
}

PeerOutput MonitorRun::StartPeer(const std::string& mode) {
  int out = -1;
  const pid_t pid = server_->Start({E2E_PEER, mode}, &out);
  if (pid <= 0) return {};
  // Recorded before the wait, so the destructor stops the peer even if "ready" never comes.
  peers_.push_back(pid);
  PeerOutput peer(out, pid);
  peer.WaitFor("ready");
  return peer;
}

bool MonitorRun::Activate(const std::string& title) {
  return server_->Run({"xdotool", "search", "--sync", "--name", title, "windowactivate", "--sync"}) == 0;
}

std::string MonitorRun::Program() const { return (app_ / "brennic").string(); }

std::string MonitorRun::Ctl() const { return (app_ / "brennicctl").string(); }

std::string MonitorRun::AppFile(const std::filesystem::path& name) const {
  return ReadFile(app_ / name);
}

// Returns once the process is started, not when its window or icon exists; wait for those
// separately.
bool MonitorRun::StartMonitor(const std::vector<std::string>& args) {
  std::vector<std::string> argv{Program()};
  argv.insert(argv.end(), args.begin(), args.end());
  monitor_ = server_->Start(argv);
  return monitor_ > 0;
}

void MonitorRun::StopMonitor() {
  if (monitor_ > 0 && server_) server_->Stop(monitor_);
  monitor_ = -1;
}

bool MonitorRun::EndMonitor(std::chrono::milliseconds limit) {
  if (monitor_ <= 0) return false;
  ::kill(monitor_, SIGTERM);
  const bool ended = EndsWithin(monitor_, limit);
  monitor_ = -1;
  return ended;
}

bool MonitorRun::EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
  // Seen ended but not reaped yet: the server's Stop reaps it and forgets it.
  const bool ended = xtest::XServer::WaitFor(
      [&] {
        // With WNOHANG, waitid also returns 0 when nothing has ended, so the zeroed `si_pid` tells
        // the cases apart. An end by a signal counts as ended too.
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
      },
      limit);
  // Past the limit the process is killed, but the result stays false.
  if (!ended) ::kill(pid, SIGKILL);
  server_->Stop(pid);
  return ended;
}

int MonitorRun::Sim(const std::vector<std::string>& args) {
  std::vector<std::string> argv{(std::filesystem::path(BRENNIC_BIN_DIR) / "hidlink-sim").string(), "--state", state_};
  argv.insert(argv.end(), args.begin(), args.end());
  return server_->Run(argv);
}

sim::FiveProfileState MonitorRun::MouseState() const {
  sim::FiveProfileMouse mouse;
  (void)mouse.Parse(ReadFile(state_));
  return mouse.State();
}

std::optional<std::string> MonitorRun::Ini(std::string_view section, std::string_view key) const {
  return sys::IniFile::Load(app_ / "config.ini").Get(section, key);
}

std::optional<std::string> MonitorRun::Registry(std::string_view key, std::string_view value) const {
  sys::RegistryStore store(
      sys::RegistryStore::PathFor((dir_ / "config").string(), "", sys::RegistryStore::kUserFolder));
  return store.ReadValue(sys::RegistryRoot::kCurrentUser, key, value);
}

int MonitorRun::ToolOpenings() const {
  const std::string log = ReadFile(dir_ / "option.log");
  return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
}

bool MonitorRun::Signal(const PeerOutput& peer, int signal) const {
  // The check matters because kill with a pid of 0 or below addresses whole groups of processes.
  return peer.Pid() > 0 && ::kill(peer.Pid(), signal) == 0;
}

// With `shown` false it waits for the last viewable icon to go. Without a display connection it
// returns false either way.
bool MonitorRun::WaitForIcon(bool shown, std::chrono::milliseconds limit) {
  auto* dpy = static_cast<::Display*>(display_connection_);
  return dpy &&
         xtest::XServer::WaitFor([&] { return (CountNamedFromRoot(dpy, kTrayTip, true) > 0) == shown; },
                                 limit, nullptr, std::chrono::milliseconds(20));
}

bool MonitorRun::WaitForWindow(const std::string& title) {
  return xtest::XServer::WaitFor([&] { return CountWindows(title) > 0; });
}

// Counts unmapped windows too, so hidden ones are found.
int MonitorRun::CountWindows(const std::string& title) {
  auto* dpy = static_cast<::Display*>(display_connection_);
  return dpy ? CountNamedFromRoot(dpy, title, false) : 0;
}

}  // namespace brennic_e2e
