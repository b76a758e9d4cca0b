#include "platform/sys/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>

extern char** environ;

namespace sys {

namespace {

// Longer first arguments are cut: Windows paths are at most 260 characters, with arguments a
// few more.
constexpr std::size_t kMaxCommandLine = 4096;

std::mutex gStartedMutex;
std::vector<pid_t>& Started() {
  static auto* started = new std::vector<pid_t>;
  return *started;
}

bool Spawn(const std::string& file, bool searchPath, const std::vector<std::string>& args, std::string* error) {
  CollectEndedPrograms();
  std::vector<std::string> words{file};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A program that blocks signals so that one thread can wait for them, or ignores some,
  // would hand both to the child; the child starts as from a login instead, so a plain kill
  // or a closed terminal ends it.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Nobody waits for what is started here: it gets a session of its own (or at least a
  // process group), so the end of ours (our terminal closing, Ctrl+C, a signal to our process
  // group) does not take it along.
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
  flags |= POSIX_SPAWN_SETSID;
#else
  flags |= POSIX_SPAWN_SETPGROUP;
  posix_spawnattr_setpgroup(&attr, 0);
#endif
  posix_spawnattr_setflags(&attr, flags);
  pid_t pid = -1;
  const int rc = searchPath ? posix_spawnp(&pid, file.c_str(), &actions, &attr, argv.data(), environ)
                            : posix_spawn(&pid, file.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (error) *error = file + ": posix_spawn: " + std::strerror(rc);
    return false;
  }
  std::lock_guard lock(gStartedMutex);
  Started().push_back(pid);
  return true;
}

}  // namespace

bool StartProgram(const std::filesystem::path& path, const std::vector<std::string>& args, std::string* error) {
  return Spawn(path.string(), false, args, error);
}

bool ShellOpen(const std::filesystem::path& path, std::string* error) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) == -1) {
    if (error) *error = path.string() + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0) return Spawn(path.string(), false, {}, error);
  return Spawn("xdg-open", true, {path.string()}, error);
}

void CollectEndedPrograms() {
  std::lock_guard lock(gStartedMutex);
  auto& started = Started();
  std::erase_if(started, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

std::optional<std::string> ExecutableNameOfProcess(int pid) {
  if (pid <= 0) return std::nullopt;
  const std::filesystem::path proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink(proc / "exe", ec);
  if (!ec && !exe.empty()) {
    std::string name = exe.filename().string();
    // A program replaced while it runs reads "name (deleted)".
    constexpr std::string_view kDeleted = " (deleted)";
    if (name.ends_with(kDeleted)) name.resize(name.size() - kDeleted.size());
    return name;
  }
  // Not ours to look into: the kernel's short name is still readable.
  std::ifstream comm(proc / "comm");
  std::string name;
  if (std::getline(comm, name) && !name.empty()) return name;
  return std::nullopt;
}

std::optional<std::string> WindowsProgramOfCommandLine(std::string_view line) {
  if (!line.empty() && line.front() == '"') line.remove_prefix(1);
  const bool drive = line.size() >= 3 && std::isalpha(static_cast<unsigned char>(line[0])) && line[1] == ':' &&
                     line[2] == '\\';
  const bool share = line.starts_with("\\\\");
  if (!drive && !share) return std::nullopt;
  constexpr std::string_view kExe = ".exe";
  for (std::size_t at = 0; at + kExe.size() <= line.size(); ++at) {
    const std::string_view here = line.substr(at, kExe.size());
    const bool exe = std::equal(here.begin(), here.end(), kExe.begin(),
                                [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    if (!exe) continue;
    const std::size_t end = at + kExe.size();
    if (end < line.size() && line[end] != ' ' && line[end] != '"') continue;  // "game.exer", "a.exe.dir\\"
    const std::string_view path = line.substr(0, end);
    const std::size_t slash = path.find_last_of("\\/");
    const std::string_view name = path.substr(slash + 1);
    if (name.size() == kExe.size()) return std::nullopt;  // "C:\\.exe"
    return std::string(name);
  }
  return std::nullopt;
}

std::optional<std::string> ProgramNameOfProcess(int pid) {
  if (pid <= 0) return std::nullopt;
  // The first argument, up to its terminating zero; a command line is short, a bounded read.
  std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string first;
  if (std::getline(cmdline, first, '\0')) {
    if (first.size() > kMaxCommandLine) first.resize(kMaxCommandLine);
    if (auto windows = WindowsProgramOfCommandLine(first)) return windows;
  }
  return ExecutableNameOfProcess(pid);
}

}  // namespace sys
