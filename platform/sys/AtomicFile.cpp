/*
 * Reads a whole file under a size limit, and replaces a file by filling a temporary one and
 * renaming it over the target. Both keep their descriptor in a small owning class, so an early
 * return closes it. In a replacement, permissions and owner are settled before the first byte is
 * written, and the data is flushed and closed before the rename makes it visible. Under root, new
 * files and folders are handed to the owner of the folder they are made in.
 */
#include "platform/sys/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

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
  // Reads errno, so no call that may change it can come between the failure and this.
  const auto fail = [&](const char* call, const std::filesystem::path& file) {
    if (problem) *problem = std::string(call) + "(" + file.string() + "): " + std::strerror(errno);
    return false;
  };
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  struct stat st {};
  const bool replacing = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (replacing && (st.st_mode & S_IWUSR) == 0) {
    if (problem) *problem = path.string() + " is read-only; it was left as it is";
    return false;
  }
  // The same folder keeps both names on one file system, which rename() requires. mkostemp
  // replaces the X's in place, so temp then holds the real name.
  std::string temp = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.Get() < 0) return fail("mkostemp", temp);

  // mkostemp's 0600 stays when this fails, or when the old file is not the user's.
  const bool root = ::geteuid() == 0;
  // The mask drops group and other write as well as the set-id bits: 0664 becomes 0644.
  if (replacing && (st.st_uid == ::geteuid() || root)) (void)::fchmod(fd.Get(), st.st_mode & 0755);
  if (replacing && root) {
    (void)::fchown(fd.Get(), st.st_uid, st.st_gid);  // as above: the file stays root's
  } else if (!replacing) {
    AdoptFolderOwner(fd.Get(), dir);
  }
  // Each step runs only if the ones before it succeeded, so rename is reached only with complete,
  // closed data.
  const char* failed = nullptr;
  if (!WriteAll(fd.Get(), data)) {
    failed = "write";
  } else if (durability == Durability::kSynced && ::fsync(fd.Get()) != 0) {
    failed = "fsync";
  } else if (!fd.Close()) {
    failed = "close";
  } else if (::rename(temp.c_str(), path.c_str()) != 0) {
    failed = "rename";
  }
  if (failed) {
    // Closing and unlinking can overwrite errno, so the original error is put back for the
    // message.
    const int err = errno;
    fd.Close();
    ::unlink(temp.c_str());
    errno = err;
    return fail(failed, failed == std::string_view("rename") ? path : std::filesystem::path(temp));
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
