/*
 * Starts programs as child processes in temporary folders and learns what they did by polling
 * files and exit states. A DesktopFolder comes first, because the runtime folder and bus address
 * that a desktop's programs need are taken from it. A MonitorFolder writes its configuration and
 * the mouse's state when constructed, and Start then launches the monitor on them. After that
 * MouseProfile reads the state file and Said the output file. A failed spawn throws nothing: it
 * leaves a pid of -1, which Running reports as not running.
 */
#include "tests/desktops/DesktopSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "sim/FiveProfileMouse.h"

extern char** environ;

namespace desktoptest {

// A file that cannot be opened gives an empty string, so callers can poll an output file before
// its program has created it.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The condition is tested before the clock, so it runs at least once even with a limit of zero.
// With 120 ms and a quick condition the tests fall at about 0, 50, 100 and 150 ms, so false comes
// slightly after the limit.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool Installed(const char* path) { return ::access(path, X_OK) == 0; }

Child::Child(const std::string& program, const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const fs::path& output) {
  // The pointers borrow from the caller's strings, which outlive the spawn call; both arrays must
  // end in a null pointer.
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Appending lets several children share one output file. This must come before the dup2 below,
  // which points stderr at whatever stdout is by then.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered by the child's own pid, which is why the destructor can
  // signal -pid_.
  posix_spawnattr_setpgroup(&attr, 0);
  if (posix_spawn(&pid_, program.c_str(), &actions, &attr, args.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
}

Child::~Child() {
  // With pid_ at -1, the kill below would be aimed at process 1.
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGTERM);
  if (!EndsWithin(std::chrono::seconds(5))) {
    ::kill(-pid_, SIGKILL);
    (void)EndsWithin(std::chrono::seconds(5));
  }
  ::kill(-pid_, SIGKILL);  // whatever of the group outlived its leader
}

bool Child::Running() {
  // A child can be reaped only once, so after status_ is set waitpid is not called again.
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    // A death by signal is reported as a shell does: SIGTERM, 15, gives 143.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

std::optional<int> Child::EndsWithin(std::chrono::milliseconds limit) {
  (void)WaitFor([&] { return !Running(); }, limit);
  // Still empty if the limit passed, or at once if the program was never started.
  return status_;
}

DesktopFolder::DesktopFolder() {
  char pattern[] = "/tmp/desktop-test.XXXXXX";
  if (!::mkdtemp(pattern)) return;
  dir_ = pattern;
  ::chmod(dir_.c_str(), 0755);  // a compositor run as another user reads its files here
  runtime_ = dir_ / "runtime";
  fs::create_directory(runtime_);
  // A runtime folder must be open to its owner alone, whatever the umask left.
  fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
  // A session bus of the desktop's own, its address and process on the first two lines.
  const std::string command = "dbus-daemon --session --fork --print-address=1 --print-pid=1";
  if (FILE* out = ::popen(command.c_str(), "r")) {
    char line[512];
    if (std::fgets(line, sizeof line, out)) busAddress_ = std::string(line, std::strcspn(line, "\n"));
    if (std::fgets(line, sizeof line, out)) busPid_ = std::atoi(line);
    ::pclose(out);
  }
}

DesktopFolder::~DesktopFolder() {
  if (busPid_ > 0) ::kill(busPid_, SIGTERM);
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  if (!dir_.empty()) fs::remove_all(dir_, ignored);
}

std::vector<std::string> DesktopFolder::Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    bool replaced = false;
    // The name is compared with its equals sign: "DISPLAY=:5" gives "DISPLAY=", which does not
    // match "DISPLAY_X=1". Entries of extra must therefore have the form NAME=value.
    for (const std::string& e : extra) replaced |= v.starts_with(e.substr(0, e.find('=') + 1));
    for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=", "XDG_SESSION_TYPE=",
                             "XDG_CURRENT_DESKTOP=", "DBUS_SESSION_BUS_ADDRESS=", "SWAYSOCK=", "XAUTHORITY=",
                             "BRENNIC_TRACE=", "HIDLINK_BACKEND=", "HIDLINK_SIM_STATE=", "BRENNIC_INJECTOR="}) {
      replaced |= v.starts_with(name);
    }
    if (!replaced) env.emplace_back(v);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

MonitorFolder::MonitorFolder(const fs::path& dir, const std::string& nativeGameFile)
    : dir_(dir), app_(dir / "brennic"), state_(dir / "five.txt") {
  fs::create_directories(app_ / "config");
  // Start runs app_ / "brennic", so the program's file must carry that name.
  for (const char* file : {BRENNIC_PROGRAM, HIDLINK_LIBRARY, LEXIPACK_LIBRARY}) {
    fs::copy_file(file, app_ / fs::path(file).filename(), fs::copy_options::overwrite_existing);
  }
  fs::permissions(app_, fs::perms::owner_all, fs::perm_options::replace);
  // The numbers count from 0, as MouseProfile does: Default2.gmp is what the header calls profile
  // 3.
  const std::pair<int, std::string> games[] = {{1, kXProgram}, {2, nativeGameFile}, {3, kWindowsGameFile}};
  for (const auto& [index, game] : games) {
    std::ofstream(app_ / "config" / ("Default" + std::to_string(index) + ".gmp"))
        << "[Setting]\nGameFile=" << game << "\n";
  }
  sim::FiveProfileMouse mouse;
  std::ofstream(state_) << mouse.Serialize();
}

void MonitorFolder::Start(const std::vector<std::string>& env) {
  std::vector<std::string> all = env;
  // The monitor gets only env and these variables, not this process's environment; HOME keeps it
  // out of the user's own folder.
  all.insert(all.end(), {"BRENNIC_TRACE=1", "HIDLINK_BACKEND=sim", "HIDLINK_SIM_STATE=" + state_.string(),
                         "BRENNIC_INJECTOR=xtest", "LANG=C", "LC_ALL=C", "HOME=" + dir_.string()});
  monitor_ = std::make_unique<Child>((app_ / "brennic").string(), std::vector<std::string>{(app_ / "brennic").string()},
                                     all, dir_ / "brennic.out");
}

int MonitorFolder::MouseProfile() const {
  sim::FiveProfileMouse mouse;
  (void)mouse.Parse(ReadFile(state_));
  return mouse.State().currentProfile;
}

}  // namespace desktoptest
