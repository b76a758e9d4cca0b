#include "platform/sys/NamedObject.h"

#include "platform/sys/AtomicFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace sys {

namespace {

constexpr off_t kOpenByte = 0;    // read-locked by every process that has the object open
constexpr off_t kHolderByte = 1;  // write-locked by the process whose thread holds the mutex
constexpr off_t kHeldByte = 2;    // 1 while the mutex is held
constexpr off_t kCreateByte = 3;  // write-locked while a process opens the object
constexpr std::size_t kMaxNameBytes = 200;

std::string Errno(const char* call) { return std::string(call) + ": " + std::strerror(errno); }

// fcntl record lock of one byte; F_SETLKW is resumed after a signal.
int LockByte(int fd, int command, short type, off_t byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  int rc;
  do {
    rc = ::fcntl(fd, command, &lock);
  } while (rc == -1 && errno == EINTR && command == F_SETLKW);
  return rc;
}

// True when another process holds a lock on `byte` that a write lock would conflict with.
bool OtherProcessLocks(int fd, off_t byte) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  if (::fcntl(fd, F_GETLK, &lock) == -1) return false;
  return lock.l_type != F_UNLCK;
}

// A folder that only the user can enter: a real folder (not a link), owned by the user, mode
// 0700. `repairMode` lets a folder of the user with other permission bits be tightened.
bool CheckPrivateFolder(const std::filesystem::path& folder, bool repairMode, std::string* problem) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == -1) {
    *problem = folder.string() + ": " + Errno("lstat");
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *problem = folder.string() + " is not a folder";
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    *problem = folder.string() + " belongs to another user";
    return false;
  }
  if ((st.st_mode & 07777) != 0700) {
    if (!repairMode || ::chmod(folder.c_str(), 0700) == -1) {
      *problem = folder.string() + " must have mode 0700";
      return false;
    }
  }
  return true;
}

}  // namespace

namespace detail {

std::optional<std::filesystem::path> ChooseObjectFolder(const ObjectFolderPlaces& places, std::string* problem,
                                                        std::string* fallback) {
  std::string ignored;
  if (!problem) problem = &ignored;
  const auto made = [&](const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) == -1 && errno != EEXIST) {
      *problem = folder.string() + ": " + Errno("mkdir");
      return false;
    }
    return true;
  };
  if (!places.runtime.empty()) {
    // The runtime folder is the user's own (mode 0700): a loose mode is put right.
    const std::filesystem::path folder = places.runtime / "platform-objects";
    if (!made(folder) || !CheckPrivateFolder(folder, true, problem)) {
      *problem = "named objects: " + *problem + "; refusing to use it";
      return std::nullopt;
    }
    return folder;
  }
  // In /tmp anyone may have made the folder first: it is used only when it is ours and private.
  const std::filesystem::path shared = places.tmp / ("platform-objects-" + std::to_string(::geteuid()));
  std::string refusal;
  if (made(shared) && CheckPrivateFolder(shared, false, &refusal)) return shared;
  if (refusal.empty()) refusal = *problem;
  // Another user (or a loosened folder) must not keep the user's programs from meeting: a
  // folder under the user's own cache, with the same modes.
  if (places.cache.empty()) {
    *problem = "named objects: " + refusal + "; refusing to use it, and there is no home folder to use instead";
    return std::nullopt;
  }
  const std::filesystem::path own = places.cache / "platform-objects";
  std::error_code ec;
  if (!std::filesystem::exists(places.cache, ec) && !MakeDirectories(places.cache, 0700)) {
    *problem = "named objects: " + refusal + "; refusing to use it, and " + places.cache.string() +
               " cannot be made: " + std::strerror(errno);
    return std::nullopt;
  }
  std::string ownProblem;
  if (!made(own) || !CheckPrivateFolder(own, true, &ownProblem)) {
    *problem = "named objects: " + refusal + "; refusing to use it, and " + (ownProblem.empty() ? *problem : ownProblem);
    return std::nullopt;
  }
  if (fallback) *fallback = "named objects: " + refusal + "; refusing to use it, using " + own.string() + " instead";
  return own;
}

}  // namespace detail

std::optional<std::filesystem::path> NamedObjectFolder(std::string* problem, std::string* fallback) {
  detail::ObjectFolderPlaces places;
  const auto absolute = [](const char* value) -> std::filesystem::path {
    return value && value[0] == '/' ? std::filesystem::path(value) : std::filesystem::path();
  };
  places.runtime = absolute(std::getenv("XDG_RUNTIME_DIR"));
  places.cache = absolute(std::getenv("XDG_CACHE_HOME"));
  if (places.cache.empty()) {
    std::filesystem::path home = absolute(std::getenv("HOME"));
    if (home.empty()) {
      if (const passwd* entry = ::getpwuid(::geteuid()); entry) home = absolute(entry->pw_dir);
    }
    if (!home.empty()) places.cache = home / ".cache";
  }
  return detail::ChooseObjectFolder(places, problem, fallback);
}

bool IsValidObjectName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameBytes && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

namespace detail {

struct ObjectFile {
  std::filesystem::path path;
  int fd = -1;

  // The mutex side, shared by every handle of the process.
  std::mutex mutex;
  std::condition_variable released;
  std::thread::id owner;
  int count = 0;

  int handles = 0;  // guarded by the registry's mutex
};

}  // namespace detail

namespace {

using detail::ObjectFile;

// Open objects by path. Opening and the last close both happen under this mutex, so a file is
// never closed (which would drop every lock of the process on it) after it was opened anew.
std::mutex gRegistryMutex;
std::map<std::filesystem::path, std::shared_ptr<ObjectFile>>& Registry() {
  static auto* registry = new std::map<std::filesystem::path, std::shared_ptr<ObjectFile>>;
  return *registry;
}

void CloseObject(const std::shared_ptr<ObjectFile>& object) {
  std::lock_guard registryLock(gRegistryMutex);
  if (--object->handles > 0) return;
  Registry().erase(object->path);
  ::close(object->fd);
  object->fd = -1;
}

// Opens the file of an object: a regular file of the user, mode 0600. -1, with the reason, when
// it is anything else.
int OpenObjectFile(const std::filesystem::path& path, struct stat* st, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd == -1) {
    *error = path.string() + ": " + Errno("open");
    return -1;
  }
  const auto fail = [&](std::string problem) {
    *error = std::move(problem);
    ::close(fd);
    return -1;
  };
  if (::fstat(fd, st) == -1) return fail(path.string() + ": " + Errno("fstat"));
  if (!S_ISREG(st->st_mode) || st->st_uid != ::geteuid()) {
    return fail(path.string() + " is not a regular file of this user");
  }
  if ((st->st_mode & 0777) != 0600 && ::fchmod(fd, 0600) == -1) return fail(path.string() + ": " + Errno("fchmod"));
  return fd;
}

// Opens (or shares) the object file of `name`. `mappingSize` > 0 sizes it for a mapping: a
// new object starts all zero.
std::shared_ptr<ObjectFile> OpenObject(std::string_view name, std::size_t mappingSize, bool* alreadyExisted,
                                       std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  bool existedIgnored = false;
  if (!alreadyExisted) alreadyExisted = &existedIgnored;
  *alreadyExisted = false;
  if (!IsValidObjectName(name)) {
    *error = "named objects: invalid name \"" + std::string(name) + "\"";
    return nullptr;
  }
  std::optional<std::filesystem::path> folder = NamedObjectFolder(error);
  if (!folder) return nullptr;
  const std::filesystem::path path = *folder / std::string(name);

  std::lock_guard registryLock(gRegistryMutex);
  if (auto it = Registry().find(path); it != Registry().end()) {
    const std::shared_ptr<ObjectFile>& open = it->second;
    *alreadyExisted = true;
    if (mappingSize > 0) {
      struct stat st {};
      if (::fstat(open->fd, &st) == 0 && static_cast<std::size_t>(st.st_size) < mappingSize &&
          ::ftruncate(open->fd, static_cast<off_t>(mappingSize)) == -1) {
        *error = path.string() + ": " + Errno("ftruncate");
        return nullptr;
      }
    }
    ++open->handles;
    return open;
  }

  auto object = std::make_shared<ObjectFile>();
  object->path = path;
  struct stat st {};
  object->fd = OpenObjectFile(path, &st, error);
  if (object->fd == -1) return nullptr;
  // Closed on every failure below; nothing else of this process has the file open.
  struct CloseOnFailure {
    ObjectFile* object;
    ~CloseOnFailure() {
      if (object) ::close(object->fd);
    }
  } guard{object.get()};

  if (LockByte(object->fd, F_SETLKW, F_WRLCK, kCreateByte) == -1) {
    *error = path.string() + ": " + Errno("fcntl(F_SETLKW)");
    return nullptr;
  }
  *alreadyExisted = OtherProcessLocks(object->fd, kOpenByte);
  bool ok = LockByte(object->fd, F_SETLK, F_RDLCK, kOpenByte) != -1;
  if (!ok) *error = path.string() + ": " + Errno("fcntl(F_SETLK)");
  if (ok && mappingSize > 0) {
    // A mapping nobody has open starts empty, as a new one does; an open one keeps its bytes.
    const bool resize = !*alreadyExisted || static_cast<std::size_t>(st.st_size) < mappingSize;
    if (!*alreadyExisted && ::ftruncate(object->fd, 0) == -1) ok = false;
    if (ok && resize && ::ftruncate(object->fd, static_cast<off_t>(mappingSize)) == -1) ok = false;
    if (!ok) *error = path.string() + ": " + Errno("ftruncate");
  }
  (void)LockByte(object->fd, F_SETLK, F_UNLCK, kCreateByte);  // an unlock of our own lock cannot fail
  if (!ok) return nullptr;
  guard.object = nullptr;
  object->handles = 1;
  Registry()[path] = object;
  return object;
}

}  // namespace

// --- NamedMutex ---

std::unique_ptr<NamedMutex> NamedMutex::Create(std::string_view name, bool* alreadyExisted, std::string* error) {
  std::shared_ptr<ObjectFile> file = OpenObject(name, 0, alreadyExisted, error);
  if (!file) return nullptr;
  return std::unique_ptr<NamedMutex>(new NamedMutex(std::move(file)));
}

NamedMutex::NamedMutex(std::shared_ptr<ObjectFile> file) : file_(std::move(file)) {}

// Closing the last handle while the mutex is held gives it up, as the end of the holding
// process would: the held byte stays 1, so the next owner hears that it was abandoned.
NamedMutex::~NamedMutex() { CloseObject(file_); }

const std::filesystem::path& NamedMutex::Path() const { return file_->path; }

NamedMutex::LinkState NamedMutex::KeepLinked(std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  // No handle of the process opens or closes the file meanwhile.
  std::lock_guard registryLock(gRegistryMutex);
  ObjectFile& f = *file_;
  std::lock_guard lock(f.mutex);
  struct stat st {};
  if (::fstat(f.fd, &st) == -1) {
    *error = f.path.string() + ": " + Errno("fstat");
    return LinkState::kFailed;
  }
  if (st.st_nlink > 0) return LinkState::kLinked;
  // A thread of ours may be waiting in fcntl on the old descriptor: not now.
  if (f.count > 0) {
    *error = f.path.string() + " was removed while the mutex is held";
    return LinkState::kFailed;
  }
  if (!NamedObjectFolder(error)) return LinkState::kFailed;
  const int fd = OpenObjectFile(f.path, &st, error);
  if (fd == -1) return LinkState::kFailed;
  if (LockByte(fd, F_SETLKW, F_WRLCK, kCreateByte) == -1) {
    *error = f.path.string() + ": " + Errno("fcntl(F_SETLKW)");
    ::close(fd);
    return LinkState::kFailed;
  }
  const bool taken = OtherProcessLocks(fd, kOpenByte);
  const bool locked = LockByte(fd, F_SETLK, F_RDLCK, kOpenByte) != -1;
  if (!locked) *error = f.path.string() + ": " + Errno("fcntl(F_SETLK)");
  (void)LockByte(fd, F_SETLK, F_UNLCK, kCreateByte);  // as above
  if (!locked) {
    ::close(fd);
    return LinkState::kFailed;
  }
  // The old file goes with its locks; nobody else can find it any more.
  ::close(f.fd);
  f.fd = fd;
  if (taken) *error = f.path.string() + " was made again by another process meanwhile";
  return taken ? LinkState::kTaken : LinkState::kRemade;
}

NamedMutex::WaitResult NamedMutex::Wait(std::optional<std::chrono::milliseconds> timeout) {
  using SteadyTime = std::chrono::steady_clock;
  const auto deadline = timeout ? SteadyTime::now() + *timeout : SteadyTime::time_point::max();
  ObjectFile& f = *file_;
  {
    std::unique_lock lock(f.mutex);
    const auto me = std::this_thread::get_id();
    if (f.count > 0 && f.owner == me) {
      ++f.count;
      return WaitResult::kAcquired;
    }
    auto freeInProcess = [&] { return f.count == 0; };
    if (timeout) {
      if (!f.released.wait_until(lock, deadline, freeInProcess)) return WaitResult::kTimeout;
    } else {
      f.released.wait(lock, freeInProcess);
    }
    // The process's turn is this thread's; the other processes come next.
    f.owner = me;
    f.count = 1;
  }
  auto giveBack = [&](WaitResult result) {
    std::lock_guard lock(f.mutex);
    f.count = 0;
    f.owner = {};
    f.released.notify_one();
    return result;
  };

  if (!timeout) {
    if (LockByte(f.fd, F_SETLKW, F_WRLCK, kHolderByte) == -1) return giveBack(WaitResult::kFailed);
  } else {
    // fcntl has no timed wait: try, then sleep a little, growing to 5 ms.
    std::chrono::microseconds pause(100);
    while (LockByte(f.fd, F_SETLK, F_WRLCK, kHolderByte) == -1) {
      if (errno != EAGAIN && errno != EACCES && errno != EINTR) return giveBack(WaitResult::kFailed);
      const auto now = SteadyTime::now();
      if (now >= deadline) return giveBack(WaitResult::kTimeout);
      std::this_thread::sleep_for(std::min<SteadyTime::duration>(pause, deadline - now));
      pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
  }
  std::uint8_t held = 0;
  const bool abandoned = ::pread(f.fd, &held, 1, kHeldByte) == 1 && held == 1;
  const std::uint8_t one = 1;
  if (::pwrite(f.fd, &one, 1, kHeldByte) != 1) {
    (void)LockByte(f.fd, F_SETLK, F_UNLCK, kHolderByte);  // as above
    return giveBack(WaitResult::kFailed);
  }
  return abandoned ? WaitResult::kAbandoned : WaitResult::kAcquired;
}

bool NamedMutex::Release() {
  ObjectFile& f = *file_;
  std::lock_guard lock(f.mutex);
  if (f.count == 0 || f.owner != std::this_thread::get_id()) return false;
  if (--f.count > 0) return true;
  const std::uint8_t zero = 0;
  const bool cleared = ::pwrite(f.fd, &zero, 1, kHeldByte) == 1;
  (void)LockByte(f.fd, F_SETLK, F_UNLCK, kHolderByte);  // as above
  f.owner = {};
  f.released.notify_one();
  return cleared;
}

// --- SharedMapping ---

std::unique_ptr<SharedMapping> SharedMapping::Create(std::string_view name, std::size_t size, bool* alreadyExisted,
                                                     std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  if (size == 0) {
    *error = "named objects: a mapping needs a size";
    return nullptr;
  }
  std::shared_ptr<ObjectFile> file = OpenObject(name, size, alreadyExisted, error);
  if (!file) return nullptr;
  return std::unique_ptr<SharedMapping>(new SharedMapping(std::move(file), size));
}

SharedMapping::SharedMapping(std::shared_ptr<ObjectFile> file, std::size_t size)
    : file_(std::move(file)), size_(size) {}

SharedMapping::~SharedMapping() { CloseObject(file_); }

bool SharedMapping::Whole(std::string* problem) const {
  struct stat st {};
  if (::fstat(file_->fd, &st) == -1) {
    if (problem) *problem = file_->path.string() + ": " + Errno("fstat");
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) >= size_) return true;
  if (problem) {
    *problem = file_->path.string() + " holds " + std::to_string(st.st_size) + " bytes instead of " +
               std::to_string(size_) + "; refused";
  }
  (void)::ftruncate(file_->fd, static_cast<off_t>(size_));  // zeros for what was cut off
  return false;
}

bool SharedMapping::Read(std::span<std::uint8_t> out, std::string* problem) const {
  if (out.size() > size_ || !Whole(problem)) return false;
  // pread, not a mapped view: a file cut between the check and the copy gives a short read
  // here, where a view would have given SIGBUS.
  std::size_t have = 0;
  while (have < out.size()) {
    const ssize_t n = ::pread(file_->fd, out.data() + have, out.size() - have, static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (problem)
        *problem = file_->path.string() + (n == 0 ? " was cut short while it was read" : ": " + Errno("pread"));
      return false;
    }
    have += static_cast<std::size_t>(n);
  }
  return true;
}

bool SharedMapping::Write(std::span<const std::uint8_t> data, std::string* problem) {
  if (data.size() > size_ || !Whole(problem)) return false;
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::pwrite(file_->fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (problem) *problem = file_->path.string() + ": " + Errno("pwrite");
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

const std::filesystem::path& SharedMapping::Path() const { return file_->path; }

}  // namespace sys
