/*
 * Decides whether a folder may hold settings, by its type, owner and write permissions, and makes
 * it when it is missing. PrepareSettingsFolder() checks the parent before making anything and ends
 * in IsSettingsFolder(), so new and existing folders pass the same test.
 */
#include "platform/sys/SettingsFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/AtomicFile.h"

namespace sys {

namespace {

bool Refuse(std::string* problem, const std::filesystem::path& folder, const std::string& why) {
  if (problem) *problem = "settings folder " + folder.string() + ": " + why + "; refusing to use it";
  return false;
}

bool Owned(const struct stat& st) { return st.st_uid == ::geteuid() || ::geteuid() == 0; }

}  // namespace

bool IsSettingsFolder(const std::filesystem::path& folder, std::string* problem) {
  struct stat st {};
  // lstat looks at a link itself, so its owner can be checked before it is followed.
  if (::lstat(folder.c_str(), &st) != 0) return Refuse(problem, folder, std::string("lstat: ") + std::strerror(errno));
  if (S_ISLNK(st.st_mode)) {
    // A link the user made (dotfile managers link whole folders) is followed; the folder it
    // leads to is held to the same rule.
    if (!Owned(st)) return Refuse(problem, folder, "a link made by another user");
    // Overwrites `st` with the link's target, which the checks below then judge.
    if (::stat(folder.c_str(), &st) != 0) return Refuse(problem, folder, std::string("stat: ") + std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) return Refuse(problem, folder, "not a folder");
  if (!Owned(st)) return Refuse(problem, folder, "it belongs to another user");
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return Refuse(problem, folder, "others may write in it");
  return true;
}

bool PrepareSettingsFolder(const std::filesystem::path& folder, std::string* problem) {
  struct stat st {};
  // A link whose target is missing still counts as present here; it is refused at the end, when
  // stat fails.
  if (::lstat(folder.c_str(), &st) != 0) {
    const std::filesystem::path parent = folder.parent_path();
    if (!MakeDirectories(parent, 0700)) return Refuse(problem, parent, "it cannot be made");
    struct stat up {};
    if (::stat(parent.c_str(), &up) != 0 || !S_ISDIR(up.st_mode)) return Refuse(problem, parent, "not a folder");
    // Mode 0777 lets others rename entries, while 1777 does not, because of the sticky bit.
    const bool othersRename = (up.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (up.st_mode & S_ISVTX) == 0;
    if ((!Owned(up) && up.st_uid != 0) || othersRename) {
      return Refuse(problem, folder, "it would lie in " + parent.string() + ", where others may replace it");
    }
    if (!MakeDirectories(folder, 0700)) return Refuse(problem, folder, std::string("mkdir: ") + std::strerror(errno));
  }
  return IsSettingsFolder(folder, problem);
}

}  // namespace sys
