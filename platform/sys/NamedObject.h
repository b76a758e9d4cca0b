#pragma once
// Named objects of the user's session: a mutex and a shared mapping that several programs
// open by one name. Programs written in other languages meet them too, so the convention is
// fixed (README.md beside this file):
//  - object NAME is the file $XDG_RUNTIME_DIR/platform-objects/NAME (folder 0700, file 0600);
//    without XDG_RUNTIME_DIR, /tmp/platform-objects-UID/, used only when it is a real folder
//    owned by the user with mode 0700, else (another user made it first) the folder
//    platform-objects in the user's cache, $XDG_CACHE_HOME or ~/.cache, with the same modes;
//  - a process that has an object open holds an fcntl read lock on byte 0 of its file; the
//    object "already exists" when another live process holds that lock, so a file left by a
//    crash does not count;
//  - a mutex is held by an fcntl write lock on byte 1 plus exclusion between the threads of
//    the process; while it is held byte 2 of the file is 1, so a new owner that finds 1 with no
//    holder learns that the last one died holding it ("abandoned");
//  - a mapping is its file, sized to the object, mapped shared by programs that map it; this
//    side reads and writes its bytes through the file, so a file cut short by someone outside
//    the convention gives a refused copy, never a signal.
// While it opens an object a process holds an fcntl write lock on byte 3, so two programs
// starting at once cannot both decide that they made it.
//
// Within one process every handle of a name shares one open file (fcntl locks belong to the
// process: closing any descriptor of the file would drop them all).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sys {

namespace detail {
struct ObjectFile;
}

// The folder of the user's named objects, created when missing. Nothing, with the reason in
// `problem` (one line), when it cannot be used. When the folder in /tmp is refused and the one
// in the user's cache is used instead, `fallback` (when given) says so in one line, naming both.
std::optional<std::filesystem::path> NamedObjectFolder(std::string* problem, std::string* fallback = nullptr);

namespace detail {
// Where NamedObjectFolder looks, from the environment; a test gives its own.
struct ObjectFolderPlaces {
  std::filesystem::path runtime;  // $XDG_RUNTIME_DIR when absolute, else empty
  std::filesystem::path tmp = "/tmp";
  std::filesystem::path cache;  // $XDG_CACHE_HOME when absolute, else ~/.cache; empty without a home
};
std::optional<std::filesystem::path> ChooseObjectFolder(const ObjectFolderPlaces& places, std::string* problem,
                                                        std::string* fallback);
}  // namespace detail

// A name is one file name: not empty, at most 200 bytes, no '/', not "." or "..".
bool IsValidObjectName(std::string_view name);

class NamedMutex {
public:
  // Opens the mutex NAME, making it when no live process has it. `alreadyExisted` tells
  // whether another process (or another handle of this one) had it open. Null, with the reason
  // in `error`, when the name or the folder cannot be used.
  static std::unique_ptr<NamedMutex> Create(std::string_view name, bool* alreadyExisted, std::string* error);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  enum class WaitResult {
    kAcquired,
    kAbandoned,  // acquired, but its last holder ended without releasing it
    kTimeout,
    kFailed,
  };
  // Waits until the mutex is ours; nothing = no time-out. The thread that holds it may take it
  // again; each take needs its release.
  WaitResult Wait(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
  // False when the calling thread does not hold it.
  bool Release();

  // Files in /tmp may be removed by a cleaner or by hand while they are open, and a program
  // started afterwards would find no live holder. When this object's file is no longer linked
  // (its link count is 0), makes the folder and the file again and takes the open lock on the
  // new file. kTaken: another process made it meanwhile (and holds it); kFailed: it could not
  // be made (the reason in `error`). A mutex held at the moment is left for a later call.
  enum class LinkState { kLinked, kRemade, kTaken, kFailed };
  LinkState KeepLinked(std::string* error);

  const std::filesystem::path& Path() const;

private:
  explicit NamedMutex(std::shared_ptr<detail::ObjectFile> file);
  std::shared_ptr<detail::ObjectFile> file_;
};

class SharedMapping {
public:
  // Opens the mapping NAME of `size` bytes, making it (all zero) when no live process has it.
  // A file shorter than `size` is lengthened.
  static std::unique_ptr<SharedMapping> Create(std::string_view name, std::size_t size, bool* alreadyExisted,
                                               std::string* error);
  ~SharedMapping();
  SharedMapping(const SharedMapping&) = delete;
  SharedMapping& operator=(const SharedMapping&) = delete;

  std::size_t Size() const { return size_; }
  // The first out.size() bytes (at most Size()). Other programs write them too: check what
  // was read before use. Hold the object's mutex meanwhile, as every program does.
  //
  // A file shorter than Size() was cut by a program that does not follow the convention:
  // Read and Write refuse it (false, the reason in `problem`) and give it back its size, so
  // the next exchange finds a whole object again (what was cut off reads as zeros).
  [[nodiscard]] bool Read(std::span<std::uint8_t> out, std::string* problem = nullptr) const;
  [[nodiscard]] bool Write(std::span<const std::uint8_t> data, std::string* problem = nullptr);
  const std::filesystem::path& Path() const;

private:
  SharedMapping(std::shared_ptr<detail::ObjectFile> file, std::size_t size);
  // False, with the reason, when the file is shorter than the object (its size put back).
  bool Whole(std::string* problem) const;

  std::shared_ptr<detail::ObjectFile> file_;
  std::size_t size_ = 0;
};

}  // namespace sys
