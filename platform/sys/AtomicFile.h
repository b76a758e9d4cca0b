#pragma once
// Whole-file reads with a size bound, and replacement of a file through a temporary file in
// the same folder. Files that hold user data are only ever written this way, so a crash or a
// full disk in the middle of a save leaves the previous file as it was.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace sys {

enum class FileStatus {
  kRead,        // the whole file is in data
  kMissing,     // there is no such file
  kUnreadable,  // it exists but could not be read, or is larger than allowed
};

struct FileContent {
  FileStatus status = FileStatus::kMissing;
  std::string data;
  // Why it is kUnreadable, naming the failing call ("open: Permission denied", "not a
  // regular file", ...); empty otherwise.
  std::string problem;
};

// The whole of a regular file of at most `maxBytes`. Anything else that exists (a folder, a
// FIFO, a device) is kUnreadable at once: nothing waits for a writer or reads without end.
FileContent ReadFileLimited(const std::filesystem::path& path, std::size_t maxBytes);

enum class Durability {
  kSynced,    // on disk before the rename, and the rename too: files that hold user data
  kUnsynced,  // renamed without waiting for the disk: state rewritten after every change
              // whose loss in a crash costs nothing (the simulated devices' state files)
};

// Writes `data` to a temporary file beside `path` and renames it over `path`, so a reader
// sees the old file or the new one, whole. A symbolic link at `path` stays: the file it names
// (at the end of a chain of links) is the one replaced, through a temporary file beside that
// file, and a link that names no file yet makes it. Anything else that is not a regular file
// (a folder, a FIFO, a device, a link to one of them) is refused and left as it is. A new file
// is created 0600. An existing file of the user keeps its permission bits, less write for
// group and others; a file of another user lends none of its bits. A file without write
// permission for its owner was made read-only on purpose and is not replaced. Run as root, the
// new file keeps the old one's owner (or, when new, takes the folder's), so a user's settings
// stay the user's. Temporary files of this file that a write killed before its rename left
// behind (".NAME.XXXXXX", no writer holding them) are removed. On failure the temporary file
// is removed, `path` is untouched and `problem` (when given) says why, naming the file and the
// failing call.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                                       Durability durability = Durability::kSynced, std::string* problem = nullptr);

// Creates `dir` and any missing parents; the folders it creates get `mode` (and, made by root
// in a folder of another user, that user as owner).
[[nodiscard]] bool MakeDirectories(const std::filesystem::path& dir, unsigned mode);

// Run as root, gives what `fd` opens (just made in `folder`) to the owner of `folder` when
// that is another user: files root makes among a user's settings must stay readable and
// replaceable by the user's own runs. Nothing otherwise.
void AdoptFolderOwner(int fd, const std::filesystem::path& folder);

}  // namespace sys
