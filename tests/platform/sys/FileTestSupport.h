#pragma once
// Test helpers for code that writes files: a private temporary folder, whole-file reads and
// writes, and a file-size limit that makes writes fail part-way, as a full disk would.

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace testing_files {

class TempDir {
public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qsettings.XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteAll(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Names of the entries of a folder, sorted.
inline std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Entries() without the lock files that locked writes leave beside their files.
inline std::vector<std::string> EntriesBesideLocks(const std::filesystem::path& dir) {
  std::vector<std::string> names = Entries(dir);
  std::erase_if(names, [](const std::string& name) { return name.ends_with(".lock"); });
  return names;
}

// Runs `check` in a child process and tells whether it returned true there. A check that is
// still waiting when the alarm rings (a reader waiting for the writer of a FIFO that nobody
// writes to) ends the child and counts as false, so such a fault fails its test instead of
// hanging it.
inline bool ReturnsTrueInAChild(const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::alarm(10);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another user for the cases where files and folders belong to someone else: the tests run as
// root, and root may use every folder, so such a case runs in a child that became this user.
inline constexpr uid_t kOtherUser = 65534;  // nobody
inline constexpr gid_t kOtherGroup = 65534;

// True when this process may act as another user (it runs as root); a test that needs it
// skips with that reason otherwise.
inline bool CanActAsAnotherUser() { return ::geteuid() == 0; }

// Runs `check` in a child process that has become kOtherUser, and tells whether it returned
// true there (false also when the child could not change user or did not end within 10 s).
inline bool ReturnsTrueAsAnotherUser(const std::function<bool()>& check) {
  return ReturnsTrueInAChild([&] {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kOtherGroup, kOtherGroup, kOtherGroup) == 0 &&
           ::setresuid(kOtherUser, kOtherUser, kOtherUser) == 0 && check();
  });
}

// Gives `path` to kOtherUser (its group too).
inline bool GiveToOtherUser(const std::filesystem::path& path) {
  return ::lchown(path.c_str(), kOtherUser, kOtherGroup) == 0;
}

// The status of `path` itself (a link is not followed); all zero when it cannot be had.
inline struct stat StatOf(const std::filesystem::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// Another program that takes something (a lock, a mutex) and keeps it: `take` runs in a child
// process, which then holds what it took until Release() or the end of this object, and runs
// `let go` (when given) before it ends. Holding() tells whether `take` succeeded. Both run in
// a child of a process with threads: they use plain system calls only.
class HeldByAnotherProcess {
public:
  explicit HeldByAnotherProcess(const std::function<bool()>& take, const std::function<void()>& letGo = nullptr) {
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(toChild[1]);
      ::close(fromChild[0]);
      char c = take() ? 'y' : 'n';
      (void)!::write(fromChild[1], &c, 1);
      (void)!::read(toChild[0], &c, 1);  // until let go, or until the test ends
      if (letGo) letGo();
      ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    release_ = toChild[1];
    char c = 'n';
    holding_ = ::read(fromChild[0], &c, 1) == 1 && c == 'y';
    ::close(fromChild[0]);
  }
  HeldByAnotherProcess(const HeldByAnotherProcess&) = delete;
  HeldByAnotherProcess& operator=(const HeldByAnotherProcess&) = delete;
  ~HeldByAnotherProcess() {
    Release();
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool Holding() const { return holding_; }
  void Release() {
    if (release_ != -1) ::close(release_);
    release_ = -1;
  }

private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool holding_ = false;
};

// A FIFO at `path` that no program writes to.
inline bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// While alive, no file of this process may grow beyond `bytes`: a write crossing the limit
// fails with EFBIG after writing what fits.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

}  // namespace testing_files
