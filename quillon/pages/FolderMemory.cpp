#include "quillon/pages/FolderMemory.h"

#include <filesystem>

namespace pages {

namespace fs = std::filesystem;

std::string FolderMemory::Folder() const {
  std::string folder = folder_;
  if (store_) {
    if (auto stored = store_->ReadValue(sys::RegistryRoot::kCurrentUser, kQuillonKey, kLastFolderValue)) {
      folder = *stored;
    }
  }
  std::error_code ec;
  if (folder.empty() || !fs::path(folder).is_absolute() || !fs::is_directory(folder, ec)) return {};
  return folder;
}

void FolderMemory::Remember(const std::string& chosenFile) {
  const fs::path folder = fs::path(chosenFile).parent_path();
  if (folder.empty() || !folder.is_absolute()) return;
  folder_ = folder.string();
  // Not kept for the next run when the store refuses: the dialog then starts at home, as on a
  // first run; nothing else depends on it.
  if (store_) (void)store_->WriteValue(sys::RegistryRoot::kCurrentUser, kQuillonKey, kLastFolderValue, folder_);
}

}  // namespace pages
