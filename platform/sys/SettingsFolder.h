#pragma once
// Folders that hold a user's settings files (config.ini and the profile files, the registry
// store) follow the rule of the named objects' folder, relaxed to what a settings folder
// needs: a folder (or the user's own link to one), owned by the user, writable by nobody else. Then
// no one else can put a file there, replace one, or hold one of its lock files. Root may use a
// folder of any user (a user's settings under sudo); what it makes there goes to that user
// (AtomicFile.h).

#include <filesystem>
#include <string>

namespace sys {

// True when `folder` may hold the user's settings; false, with one line naming the folder
// and the reason in `problem` when given.
bool IsSettingsFolder(const std::filesystem::path& folder, std::string* problem);

// Makes `folder` (mode 0700, and its missing parents) when it is missing, then checks it by
// the rule above. A folder it has to make must lie in a folder that nobody else may rename
// things in: one of the user's (or root's) that others cannot write, or a sticky one such as
// /tmp. False, with the reason naming the folder, otherwise.
bool PrepareSettingsFolder(const std::filesystem::path& folder, std::string* problem);

}  // namespace sys
