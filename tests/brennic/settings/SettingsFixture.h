#pragma once
// The settings of one monitor in a private folder: application directory, registry store,
// recorded pointer device and broadcasts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brennic/settings/MouseSettings.h"
#include "brennic/settings/ProfileFiles.h"
#include "platform/pointer/RecordingPointerDevice.h"
#include "tests/platform/sys/FileTestSupport.h"

// The registry keys of the pointer settings under HKEY_CURRENT_USER, as other programs know
// them; written out here rather than taken from the code.
inline constexpr std::string_view kMouseKeyPath = "Control Panel\\Mouse";
inline constexpr std::string_view kDesktopKeyPath = "Control Panel\\Desktop";

namespace brennic_test {

class SettingsFixture : public ::testing::Test {
protected:
  std::optional<std::string> Stored(std::string_view key, std::string_view name) const {
    return store.ReadValue(sys::RegistryRoot::kCurrentUser, key, name);
  }
  void Store(std::string_view key, std::string_view name, std::string_view value) {
    ASSERT_TRUE(store.WriteValue(sys::RegistryRoot::kCurrentUser, key, name, value));
  }

  testing_files::TempDir dir;
  sys::RegistryStore store{dir / "registry"};
  pointer::RecordingPointerDevice device;
  pointer::PointerSettings pointer{store, device};
  std::vector<std::string> broadcasts;
  brennic::MouseSettings mouse{store, pointer, [this](unsigned action, std::string_view area) {
                                 broadcasts.push_back(std::to_string(action) + " " + std::string(area));
                               }};
  brennic::ProfileFiles files{dir / "app", mouse};
};

}  // namespace brennic_test
