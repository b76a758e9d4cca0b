// The monitor's settings in setups that went wrong: a settings folder that is no folder, is
// another user's or open to all; a config.ini of another user or made read-only; a profile
// file the user cannot read (left by a run as root). Each is refused with a message that names
// it, or written as the user's own. The tests run as root, so the user here is another one,
// in a child process.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "brennic/settings/AppPaths.h"
#include "tests/brennic/settings/SettingsFixture.h"

namespace brennic_test {
namespace {

using namespace brennic;
using testing_files::GiveToOtherUser;
using testing_files::kOtherUser;
using testing_files::ReadAll;
using testing_files::ReturnsTrueAsAnotherUser;
using testing_files::StatOf;
using testing_files::TempDir;
using testing_files::WriteAll;

// What `run` writes on stderr (the monitor's diagnostics).
std::string StderrOf(const std::function<void()>& run) {
  ::testing::internal::CaptureStderr();
  run();
  return ::testing::internal::GetCapturedStderr();
}

bool Says(const std::string& text, const std::filesystem::path& file, const std::string& why) {
  return text.find(file.string()) != std::string::npos && text.find(why) != std::string::npos;
}

class DamagedSetupsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!testing_files::CanActAsAnotherUser()) GTEST_SKIP() << "acting as another user needs root here";
    ::chmod(root_.Path().c_str(), 0755);
    std::filesystem::create_directories(program_);  // root's: the user cannot write it
    std::filesystem::create_directory(home_);
    ::chmod(home_.c_str(), 0700);
    ASSERT_TRUE(GiveToOtherUser(home_));
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) oldConfigHome_ = old;
    ::setenv("XDG_CONFIG_HOME", (home_ / "cfg").c_str(), 1);
  }
  void TearDown() override {
    if (oldConfigHome_) {
      ::setenv("XDG_CONFIG_HOME", oldConfigHome_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }

  // The monitor's files for the user, as a run of the user would make them.
  static bool WithFiles(const std::filesystem::path& dataDir, const std::function<bool(ProfileFiles&)>& use) {
    sys::RegistryStore store(dataDir.parent_path() / "registry");
    pointer::RecordingPointerDevice device;
    pointer::PointerSettings pointer(store, device);
    MouseSettings mouse(store, pointer, [](unsigned, std::string_view) {});
    ProfileFiles files(dataDir, mouse);
    return use(files);
  }

  TempDir root_;
  std::filesystem::path program_ = root_ / "program";
  std::filesystem::path home_ = root_ / "home";
  std::filesystem::path data_ = home_ / "cfg/brennic";
  std::optional<std::string> oldConfigHome_;
};

TEST_F(DamagedSetupsTest, ASettingsFolderThatIsNotTheUsersAloneIsRefusedByName) {
  struct Case {
    const char* what;
    std::function<void()> make;  // as root, before the user's run
    bool usable;
  };
  const auto folder = [](const std::filesystem::path& p, mode_t mode, bool users) {
    std::filesystem::create_directories(p);
    ::chmod(p.c_str(), mode);
    if (users) GiveToOtherUser(p);
  };
  const Case cases[] = {
      {"missing: made for the user", [] {}, true},
      {"a file",
       [&] {
         folder(home_ / "cfg", 0700, true);
         WriteAll(data_, "");
         GiveToOtherUser(data_);
       },
       false},
      {"another user's",
       [&] {
         folder(home_ / "cfg", 0700, true);
         folder(data_, 0755, false);
       },
       false},
      {"open to all",
       [&] {
         folder(home_ / "cfg", 0700, true);
         folder(data_, 0777, true);
       },
       false},
      {"to be made in a configuration folder open to all", [&] { folder(home_ / "cfg", 0777, false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(home_ / "cfg");
    c.make();
    EXPECT_TRUE(ReturnsTrueAsAnotherUser([&] {
      std::string problem;
      const std::optional<AppPaths> paths = ResolveAppPaths(program_, &problem);
      if (c.usable) return paths && paths->dataDir == data_;
      return !paths && problem.find(data_.string()) != std::string::npos;
    }));
    if (c.usable) {
      EXPECT_EQ(StatOf(data_).st_mode & 07777, 0700u);
      EXPECT_EQ(StatOf(data_).st_uid, kOtherUser);
    }
  }
}

TEST_F(DamagedSetupsTest, FilesOfOtherUsersAndReadOnlyFilesAreTreatedAsStated) {
  struct Case {
    const char* what;
    mode_t mode;
    bool users;
    bool written;
    mode_t modeAfter;
    const char* said;  // in the message, beside the file's name; nullptr: nothing said
  };
  const Case cases[] = {
      {"the user's own", 0640, true, true, 0640, nullptr},
      {"another user's, open to all", 0666, false, true, 0600, nullptr},
      {"made read-only by the user", 0444, true, false, 0444, "read-only"},
  };
  const std::filesystem::path config = data_ / "config.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(home_ / "cfg");
    std::filesystem::create_directories(data_);
    for (const auto& f : {home_ / "cfg", data_}) {
      ::chmod(f.c_str(), 0700);
      GiveToOtherUser(f);
    }
    WriteAll(config, "[Setting]\nDevice=1\n");
    ::chmod(config.c_str(), c.mode);
    if (c.users) GiveToOtherUser(config);
    EXPECT_TRUE(ReturnsTrueAsAnotherUser([&] {
      return WithFiles(data_, [&](ProfileFiles& files) {
        bool written = false;
        const std::string said = StderrOf([&] { written = files.WriteDevice(0); });
        return written == c.written && (c.said ? Says(said, config, c.said) : said.empty());
      });
    }));
    EXPECT_EQ(ReadAll(config), c.written ? "[Setting]\nDevice=0\n" : "[Setting]\nDevice=1\n");
    EXPECT_EQ(StatOf(config).st_mode & 07777, c.modeAfter);
    if (c.written) {
      EXPECT_EQ(StatOf(config).st_uid, kOtherUser);
    }
  }
}

TEST_F(DamagedSetupsTest, AfterARunAsRootTheUsersProfilesAreStillTheUsers) {
  std::filesystem::create_directories(data_);
  for (const auto& f : {home_ / "cfg", data_}) {
    ::chmod(f.c_str(), 0700);
    GiveToOtherUser(f);
  }
  // A run as root (sudo, with the user's HOME) saves everything.
  ASSERT_TRUE(WithFiles(data_, [](ProfileFiles& files) {
    SettingsBlock block{};
    files.LoadAllSettings(block);
    block.profiles[1].TiltSpeed = 7;
    return files.SaveAllSettings(block);
  }));
  EXPECT_EQ(StatOf(data_ / "config").st_mode & 07777, 0700u);
  for (const char* name : {"config", "config.ini", "config/Default0.gmp", "config/Default4.gmp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(StatOf(data_ / name).st_uid, kOtherUser);
  }
  // The user's own run loads them all, quietly.
  EXPECT_TRUE(ReturnsTrueAsAnotherUser([&] {
    return WithFiles(data_, [&](ProfileFiles& files) {
      SettingsBlock block{};
      const std::string said = StderrOf([&] { files.LoadAllSettings(block); });
      return said.empty() && block.profiles[1].TiltSpeed == 7;
    });
  }));

  // A profile file the user cannot read is named, with the reason, and starts new.
  ::chown((data_ / "config/Default2.gmp").c_str(), 0, 0);
  ::chmod((data_ / "config/Default2.gmp").c_str(), 0600);
  EXPECT_TRUE(ReturnsTrueAsAnotherUser([&] {
    return WithFiles(data_, [&](ProfileFiles& files) {
      SettingsBlock block{};
      const std::string said = StderrOf([&] { files.LoadAllSettings(block); });
      return Says(said, data_ / "config/Default2.gmp", "Permission denied") &&
             FieldText(block.profiles[2].ProFileName) == "Default3" && block.profiles[1].TiltSpeed == 7;
    });
  }));
}

}  // namespace
}  // namespace brennic_test
