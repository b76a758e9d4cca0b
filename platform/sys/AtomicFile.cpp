#include "platform/sys/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

namespace sys {

namespace {

// Sole owner of a descriptor. It may hold a negative value from a failed open, which callers test
// through Get() and which is never closed.
class Descriptor {
public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }
  int Get() const { return fd_; }
  // The result matters to a writer, because close() can be the first call to report a failed
  // write. The descriptor is forgotten even on failure: Linux has released the number by then, and
  // a second close could hit a descriptor another thread just opened.
  bool Close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }

private:
  int fd_;
};

// On false, errno still holds the error of the failed write, and the caller builds its message
// from it.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may accept only part of the data, so the loop carries on with the rest.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void SyncFolder(const std::filesystem::path& dir) {
  // Makes the rename itself durable; a failure here cannot un-rename, so it is only best effort.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);  // the file itself is on disk; only its name may wait
  ::close(fd);
}

std::string Errno(const char* call, const std::filesystem::path& file) {
  return std::string(call) + "(" + file.string() + "): " + std::strerror(errno);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The file a write of `path` replaces: `path`, or the file its chain of symbolic links ends
// at (which need not exist yet). None, with the reason, when a link cannot be read.
std::optional<std::filesystem::path> WriteTarget(const std::filesystem::path& path, std::string& why) {
  constexpr int kMaxLinks = 40;  // the kernel's own limit on a chain
  std::filesystem::path at = path;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      if (errno == ENOENT) return at;  // a new file; a missing folder fails the create
      why = Errno("lstat", at);
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return at;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
      why = n < 0 ? Errno("readlink", at) : at.string() + ": the link changed while it was read";
      return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(n));
    const std::filesystem::path next(target);
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  why = path.string() + ": too many levels of symbolic links";
  return std::nullopt;
}

// A name mkostemp gives a temporary file of `name`: "." NAME "." and six letters or digits.
bool IsTemporaryName(std::string_view entry, std::string_view name) {
  constexpr std::size_t kRandom = 6;
  if (entry.size() != name.size() + 2 + kRandom || entry[0] != '.' || entry.substr(1, name.size()) != name ||
      entry[name.size() + 1] != '.') {
    return false;
  }
  return std::all_of(entry.end() - kRandom, entry.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// A writer holds an exclusive flock on its temporary file from just after making it until the
// rename: a temporary file of `name` in `dir` that nobody holds was left by a write that
// ended before its rename, and goes. What cannot be told (no flock on this file system, a file
// of another user) stays.
void RemoveLeftTemporaries(const std::filesystem::path& dir, const std::string& name) {
  DIR* folder = ::opendir(dir.c_str());
  if (!folder) return;  // the create that follows says why
  const bool root = ::geteuid() == 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (!IsTemporaryName(entry->d_name, name)) continue;
    Descriptor fd(::openat(::dirfd(folder), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || (!root && st.st_uid != ::geteuid())) {
      continue;
    }
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // a live writer's, or not to be told
    // Still the file that was opened: the name may have been reused meanwhile.
    struct stat now {};
    if (::fstatat(::dirfd(folder), entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
        now.st_ino == st.st_ino) {
      (void)::unlinkat(::dirfd(folder), entry->d_name, 0);  // a failure leaves it for the next write
    }
  }
  ::closedir(folder);
}

// A temporary file beside `target`, held (flock) so that another write's clean-up leaves it.
// -1 with errno set when none can be made.
int MakeHeldTemporary(const std::filesystem::path& dir, const std::filesystem::path& target, std::string& temp) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) return fd;  // no flock here: nothing is cleaned up either
      ::close(fd);  // another write's clean-up has it and removes it
      continue;
    }
    // A clean-up may have removed it between mkostemp and the flock.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

}  // namespace

// The size from fstat is only a first guess. The loop ends at a read of 0 bytes, so a file that
// shrinks, grows or reports size 0 is still read to its real end.
FileContent ReadFileLimited(const std::filesystem::path& path, std::size_t maxBytes) {
  FileContent result;
  const auto unreadable = [&](std::string problem) {
    result.status = FileStatus::kUnreadable;
    result.problem = std::move(problem);
    return std::move(result);
  };
  // Without O_NONBLOCK the open itself would wait for a writer when the path is a FIFO; a
  // regular file reads the same either way, and anything else is refused below.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) {
    // The result starts out as kMissing, so an absent file needs no problem text.
    if (errno == ENOENT) return result;
    return unreadable(std::string("open: ") + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return unreadable(std::string("fstat: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return unreadable("not a regular file");
  const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return unreadable(tooLarge);
  std::string data;
  data.resize(static_cast<std::size_t>(st.st_size));
  std::size_t have = 0;
  for (;;) {
    // With maxBytes 10000 and a file of 5000 bytes, the first read fills 5000, the buffer grows to
    // 9096, the next read returns 0 and the final resize trims back to 5000. A file that keeps
    // growing gets a buffer of 10000 next, and never more.
    if (have == data.size()) {
      // The file may have grown since fstat; read on, within the bound.
      if (data.size() >= maxBytes) {
        // The buffer is full at the limit, so one byte is read outside it to tell a file of
        // exactly maxBytes from a longer one.
        char probe;
        const ssize_t extra = ::read(fd.Get(), &probe, 1);
        if (extra == 0) break;
        return unreadable(tooLarge);
      }
      data.resize(std::min(maxBytes, data.size() + 4096));
    }
    const ssize_t n = ::read(fd.Get(), data.data() + have, data.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return unreadable(std::string("read: ") + std::strerror(errno));
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  data.resize(have);
  result.status = FileStatus::kRead;
  result.data = std::move(data);
  return result;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data, Durability durability,
                         std::string* problem) {
  const auto refuse = [&](std::string why) {
    if (problem) *problem = std::move(why);
    return false;
  };
  const auto fail = [&](const char* call, const std::filesystem::path& file) { return refuse(Errno(call, file)); };
  // Whatever a chain of links ends at, a write replaces only a regular file: a device, a FIFO
  // or a terminal reached through a link stays what it is.
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    return refuse(path.string() + " is " + KindOf(st.st_mode) + ", not a regular file; it was left as it is");
  }
  std::string why;
  const std::optional<std::filesystem::path> target = WriteTarget(path, why);
  if (!target) return refuse(why);
  if (exists && ::stat(target->c_str(), &st) != 0) return fail("stat", *target);
  const bool replacing = exists && S_ISREG(st.st_mode);
  if (exists && !replacing) {
    return refuse(target->string() + " is " + KindOf(st.st_mode) + ", not a regular file; it was left as it is");
  }
  if (replacing && (st.st_mode & S_IWUSR) == 0) {
    return refuse(target->string() + " is read-only; it was left as it is");
  }
  std::filesystem::path dir = target->parent_path();
  if (dir.empty()) dir = ".";
  RemoveLeftTemporaries(dir, target->filename().string());
  if (*target != path) {
    std::filesystem::path linkDir = path.parent_path();
    RemoveLeftTemporaries(linkDir.empty() ? "." : linkDir, path.filename().string());  // from writes that replaced links
  }
  std::string temp;
  Descriptor fd(MakeHeldTemporary(dir, *target, temp));
  if (fd.Get() < 0) return fail("mkostemp", temp);

  // mkostemp's 0600 stays when this fails, or when the old file is not the user's.
  const bool root = ::geteuid() == 0;
  if (replacing && (st.st_uid == ::geteuid() || root)) (void)::fchmod(fd.Get(), st.st_mode & 0755);
  if (replacing && root) {
    (void)::fchown(fd.Get(), st.st_uid, st.st_gid);  // as above: the file stays root's
  } else if (!replacing) {
    AdoptFolderOwner(fd.Get(), dir);
  }
  // The flock stays with this copy until after the rename, so that no clean-up takes the file
  // from under it; the descriptor itself is closed first, since close may be what reports a
  // failed write.
  const Descriptor held(::dup(fd.Get()));
  const char* failed = nullptr;
  if (!WriteAll(fd.Get(), data)) {
    failed = "write";
  } else if (durability == Durability::kSynced && ::fsync(fd.Get()) != 0) {
    failed = "fsync";
  } else if (!fd.Close()) {
    failed = "close";
  } else if (::rename(temp.c_str(), target->c_str()) != 0) {
    failed = "rename";
  }
  if (failed) {
    const int err = errno;
    fd.Close();
    ::unlink(temp.c_str());
    errno = err;
    return fail(failed, failed == std::string_view("rename") ? *target : std::filesystem::path(temp));
  }
  if (durability == Durability::kSynced) SyncFolder(dir);
  return true;
}

// Parents are made first, by recursion. For "a/b" it descends to "a" and then to an empty path,
// which counts as present; at "/" the parent equals the path itself, which stops the descent.
bool MakeDirectories(const std::filesystem::path& dir, unsigned mode) {
  if (dir.empty()) return true;
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::filesystem::path parent = dir.parent_path();
  if (parent != dir && !MakeDirectories(parent, mode)) return false;
  if (::mkdir(dir.c_str(), static_cast<mode_t>(mode)) == 0) {
    if (::geteuid() == 0) {
      // Ownership is changed through a descriptor, and O_NOFOLLOW makes the open fail if the name
      // has become a symbolic link.
      Descriptor made(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (made.Get() >= 0) AdoptFolderOwner(made.Get(), parent.empty() ? "." : parent);
    }
    return true;
  }
  // Another process may have made the folder since the stat above, which is as good as making it
  // here.
  return errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void AdoptFolderOwner(int fd, const std::filesystem::path& folder) {
  if (::geteuid() != 0) return;
  struct stat st {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || st.st_uid == 0) return;
  (void)::fchown(fd, st.st_uid, st.st_gid);  // else it stays root's
}

}  // namespace sys
