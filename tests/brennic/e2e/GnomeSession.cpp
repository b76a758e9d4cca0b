/*
 * Runs a headless gnome-shell with its own system bus, session bus and Xwayland, so that a program
 * can be started inside a real GNOME desktop apart from the user's. The constructor works in
 * stages, each needing the one before: settings and extensions on disk, the buses, the shell, then
 * a wait for the tray watcher and for the display's files. A stage that fails leaves its reason in
 * why_ and returns. Start then hands programs the addresses found on the way, and End takes down a
 * process group.
 */
#include "tests/brennic/e2e/GnomeSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "tests/platform/x11/XServer.h"

extern char** environ;

namespace brennic_e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Applies to the watcher and to Xwayland separately, so the two waits together may take 60 s.
constexpr auto kStartLimit = 30s;
constexpr const char* kShell = "/usr/bin/gnome-shell";
constexpr const char* kExtensionsFolder = "/usr/share/gnome-shell/extensions";

// This process's environment without what names another session, then `extra`.
std::vector<std::string> SessionEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    // An entry ending in "=" drops that one variable, while one ending in "_" drops a whole
    // family: "XDG_" takes XDG_RUNTIME_DIR and XDG_DATA_HOME alike.
    bool dropped = false;
    for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "XAUTHORITY=", "XDG_", "DBUS_", "GSETTINGS_",
                             "BRENNIC_", "HIDLINK_", "DESKTOP_SESSION=", "GNOME_"}) {
      dropped |= v.starts_with(name);
    }
    if (!dropped) env.emplace_back(v);
  }
  // Added after the filter, so a DISPLAY or BRENNIC_ entry given by the caller stays although the
  // inherited one was dropped.
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Starts argv[0] as the leader of a new process group and returns its pid, or -1. posix_spawn does
// not search PATH, so argv[0] has to be a path.
pid_t SpawnGroup(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& output) {
  // These arrays only point into the strings of argv and env, which must stay unchanged until the
  // spawn returns; both need the closing null.
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Comes after the open of stderr, as the actions run in order: both streams then append to the
  // one log.
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a group numbered as the child's own pid, which is what lets End signal -pid.
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, &attr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

// The display of the Xwayland the shell started (a child of one of its threads).
std::string XwaylandDisplayOf(pid_t shell) {
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(shell) + "/task", ec)) {
    std::istringstream children(testing_files::ReadAll(task.path() / "children"));
    pid_t child = 0;
    while (children >> child) {
      const fs::path proc = "/proc/" + std::to_string(child);
      if (testing_files::ReadAll(proc / "comm").starts_with("Xwayland")) {
        const std::string cmdline = testing_files::ReadAll(proc / "cmdline");
        // The arguments are separated by NUL bytes. For "Xwayland", NUL, ":1", NUL the first NUL
        // is at 8 and the next at 11, so two characters from 9 on give ":1".
        const std::size_t first = cmdline.find('\0');
        if (first != std::string::npos && first + 1 < cmdline.size() && cmdline[first + 1] == ':') {
          return cmdline.substr(first + 1, cmdline.find('\0', first + 1) - first - 1);
        }
      }
    }
  }
  return {};
}

}  // namespace

// Gives the first thing found lacking, or an empty string when the session can be tried.
std::string GnomeSession::Missing() {
  if (::access(kShell, X_OK) != 0) return "gnome-shell is not installed";
  if (!fs::exists(fs::path(kExtensionsFolder) / kExtension)) return "the AppIndicator extension is not installed";
  if (::access("/usr/bin/Xwayland", X_OK) != 0) return "Xwayland is not installed";
  if (!bustest::PrivateSessionBus::Installed()) return "dbus-daemon is not installed";
  return {};
}

GnomeSession::GnomeSession(const std::vector<fs::path>& extensions) {
  why_ = Missing();
  if (!why_.empty()) return;
  runtime_ = dir_ / "runtime";
  const fs::path& runtime = runtime_;
  fs::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  // The extensions listed before the shell starts, and no welcome tour over the desktop.
  std::string enabled = std::string("'") + kExtension + "'";
  // The folder's name serves as the extension's id in the enabled list, so a path must not end in
  // a slash, which would make filename() empty.
  for (const fs::path& extension : extensions) {
    const fs::path installed = dir_ / "data" / "gnome-shell" / "extensions" / extension.filename();
    fs::create_directories(installed);
    fs::copy(extension, installed, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    enabled += ", '" + extension.filename().string() + "'";
  }
  const fs::path settings = dir_ / "config" / "glib-2.0" / "settings";
  fs::create_directories(settings);
  // The shell reads this file because it is started with GSETTINGS_BACKEND=keyfile and with
  // XDG_CONFIG_HOME set to this config folder.
  testing_files::WriteAll(settings / "keyfile", "[org/gnome/shell]\nenabled-extensions=[" + enabled +
                                                    "]\nwelcome-dialog-last-shown-version='999'\n");

  // The system bus: anything goes on it, as the shell's services are not there to ask.
  const fs::path systemConf = dir_ / "system.conf";
  testing_files::WriteAll(systemConf,
                          "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig>\n  <type>system</type>\n  <listen>unix:path=" +
                              (dir_ / "system_bus").string() +
                              "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
                              "    <allow own=\"*\"/>\n    <allow user=\"*\"/>\n  </policy>\n</busconfig>\n");
  systemBusAddress_ = "unix:path=" + (dir_ / "system_bus").string();
  // With --nofork the daemon stays the spawned process, so the pid kept here is the one to end
  // later.
  systemBus_ = SpawnGroup({"/usr/bin/dbus-daemon", "--config-file=" + systemConf.string(), "--nofork"},
                          SessionEnvironment({}), dir_ / "system-bus.log");
  sessionBus_ = std::make_unique<bustest::PrivateSessionBus>();
  if (systemBus_ <= 0 || !sessionBus_->Running()) {
    why_ = "the buses did not start: " + sessionBus_->Why();
    return;
  }
  // A spawned daemon is not yet a listening one; its socket's appearance is the sign to go on,
  // before the shell is given the address.
  if (!xtest::XServer::WaitFor([&] { return fs::exists(dir_ / "system_bus"); }, 5s)) {
    why_ = "the system bus did not start";
    return;
  }

  shell_ = SpawnGroup({kShell, "--headless", "--wayland", "--virtual-monitor", "1280x800"},
                      SessionEnvironment({"XDG_RUNTIME_DIR=" + runtime.string(),
                                          "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
                                          "XDG_DATA_HOME=" + (dir_ / "data").string(),
                                          "XDG_CACHE_HOME=" + (dir_ / "cache").string(), "GSETTINGS_BACKEND=keyfile",
                                          "DBUS_SESSION_BUS_ADDRESS=" + sessionBus_->Address(),
                                          "DBUS_SYSTEM_BUS_ADDRESS=" + systemBusAddress_, "LANG=C.UTF-8"}),
                      dir_ / "shell.log");
  if (shell_ <= 0) {
    why_ = "gnome-shell did not start";
    return;
  }
  bustest::BusPeer look;
  const bool watcher = xtest::XServer::WaitFor(
      [&] { return !look.Owner("org.kde.StatusNotifierWatcher").empty(); }, kStartLimit, nullptr, 50ms);
  // The name gets an owner once the extension runs in the shell, so a tray icon started after this
  // has somewhere to register.
  if (!watcher) {
    why_ = "the extension's StatusNotifierWatcher did not come";
    return;
  }
  const bool xwayland = xtest::XServer::WaitFor(
      [&] {
        // Looked up anew on each poll, since Xwayland may come later than the shell; the wait ends
        // when display, authority file and Wayland socket are all known. Of "wayland-0" and
        // "wayland-0.lock" only the first is taken.
        display_ = XwaylandDisplayOf(shell_);
        for (const auto& file : fs::directory_iterator(runtime)) {
          const std::string name = file.path().filename().string();
          if (name.starts_with(".mutter-Xwaylandauth.")) authority_ = file.path();
          if (name.starts_with("wayland-") && !name.ends_with(".lock")) wayland_ = file.path();
        }
        return !display_.empty() && !authority_.empty() && !wayland_.empty();
      },
      kStartLimit, nullptr, 50ms);
  if (!xwayland) why_ = "the shell's Xwayland did not come";
}

// The shell goes first, while the buses it uses are still up.
GnomeSession::~GnomeSession() {
  End(shell_);
  sessionBus_.reset();
  End(systemBus_);
}

void GnomeSession::EndShell() {
  End(shell_);
  // Forgets the reaped pid, so that the destructor's End does nothing instead of signalling a
  // number the system may have given to another process.
  shell_ = -1;
}

std::string GnomeSession::Log() const { return testing_files::ReadAll(dir_ / "shell.log"); }

// Needs a session whose constructor got as far as the session bus, as sessionBus_ is dereferenced
// unchecked. The caller owns the returned pid and can pass it to End.
pid_t GnomeSession::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const fs::path& output) const {
  std::vector<std::string> all{"DBUS_SESSION_BUS_ADDRESS=" + sessionBus_->Address(), "DISPLAY=" + display_,
                               "XAUTHORITY=" + authority_.string(), "XDG_CURRENT_DESKTOP=GNOME",
                               "XDG_SESSION_TYPE=wayland"};
  all.insert(all.end(), env.begin(), env.end());
  return SpawnGroup(argv, SessionEnvironment(all), output);
}

// Asks the whole group to stop, gives its leader 5 s, then kills. A pid of 0 or less is ignored,
// which matters because kill would take -0 as the caller's own group.
void GnomeSession::End(pid_t pid) {
  if (pid <= 0) return;
  ::kill(-pid, SIGTERM);
  // waitpid gives 0 while the leader runs and its pid once reaped, so this both tests and reaps;
  // pid must be a child of this process.
  const bool ended = xtest::XServer::WaitFor([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, 5s, nullptr, 10ms);
  if (!ended) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ::kill(-pid, SIGKILL);  // whatever of the group outlived its leader
}

}  // namespace brennic_e2e
