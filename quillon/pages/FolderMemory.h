#pragma once
// The folder the image-file dialogs start in: the folder of the last file the user saved or
// opened there. It is kept per user in the registry store, key
// HKEY_CURRENT_USER\Software\Quillon, value "LastFolder", so the next run starts there too;
// without a store (tests) it lasts as long as the object.

#include <string>
#include <string_view>

#include "platform/sys/RegistryStore.h"

namespace pages {

inline constexpr std::string_view kQuillonKey = "Software\\Quillon";
inline constexpr std::string_view kLastFolderValue = "LastFolder";

class FolderMemory {
public:
  explicit FolderMemory(sys::RegistryStore* store = nullptr) : store_(store) {}

  // The remembered folder while it still exists; empty otherwise (a dialog then starts in the
  // home folder).
  std::string Folder() const;
  // Remembers the folder of a file the user chose.
  void Remember(const std::string& chosenFile);

private:
  sys::RegistryStore* store_;
  std::string folder_;  // what this run chose last, used when the store cannot be read
};

}  // namespace pages
