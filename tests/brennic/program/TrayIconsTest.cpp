// The monitor's tray icon as it is handed to the notification area: drawn at every size panels
// use, and named after the icon theme's where the theme has it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "brennic/res/TrayIconImage.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace {

namespace fs = std::filesystem;

class TrayIconsTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("XDG_DATA_HOME", (dir_ / "home").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (dir_ / "system").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }
  // An icon of the hicolor theme under `folder`, as the packages and the build put it.
  static void PutThemeIcon(const fs::path& folder) {
    fs::create_directories(folder / "hicolor" / "48x48" / "apps");
    testing_files::WriteAll(folder / "hicolor" / "48x48" / "apps" / "brennic.png", "png");
  }

  testing_files::TempDir dir_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(TrayIconsTest, DrawnAtEverySizePanelsUseAndNamedWhereTheIconThemeHasIt) {
  const fs::path program = dir_ / "build" / "bin";
  struct Case {
    const char* name;
    fs::path themeFolder;  // where the theme's icon is put ("": nowhere)
    const char* themeName;
    std::string themePath;
  };
  const Case cases[] = {
      {"no theme has it", "", "", ""},
      {"installed for the system", dir_ / "system" / "icons", "brennic", ""},
      {"installed for the user", dir_ / "home" / "icons", "brennic", ""},
      {"drawn by the build beside the program", dir_ / "build" / "packaging" / "icons", "brennic",
       (dir_ / "build" / "packaging" / "icons").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    for (const char* folder : {"home", "system", "build"}) fs::remove_all(dir_ / folder, ignored);
    if (!c.themeFolder.empty()) PutThemeIcon(c.themeFolder);
    const brennic::TrayIconSet set = brennic::MakeTrayIcons(program);
    ASSERT_TRUE(set.icon);
    EXPECT_EQ(set.icon->Width(), 32);
    std::vector<int> sizes;
    for (const auto& picture : set.sizes) {
      EXPECT_EQ(picture->Width(), picture->Height());
      sizes.push_back(picture->Width());
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 48, 64}));
    EXPECT_EQ(set.themeName, c.themeName);
    EXPECT_EQ(set.themePath, c.themePath);
  }
}

}  // namespace
