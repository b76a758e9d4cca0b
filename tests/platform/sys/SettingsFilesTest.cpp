// Settings files in damaged and shared setups: folders that are not the user's own, files of
// other users, read-only files, runs as root in a user's folder, and locks that another
// program keeps.

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/RegistryStore.h"
#include "platform/sys/SettingsFolder.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace {

using testing_files::GiveToOtherUser;
using testing_files::kOtherUser;
using testing_files::ReadAll;
using testing_files::ReturnsTrueAsAnotherUser;
using testing_files::StatOf;
using testing_files::TempDir;
using testing_files::WriteAll;

// A folder of the other user (mode 0700) inside the test's folder, which that user may enter.
class OtherUsersFolder {
public:
  // Runs as root. The outer folder gets 0755 so that the other user can pass through it, and the
  // inner one is handed over last; if that fails, Made() is false and the test stops at the
  // macro's ASSERT.
  OtherUsersFolder() {
    ::chmod(root_.Path().c_str(), 0755);
    std::filesystem::create_directory(Path());
    ::chmod(Path().c_str(), 0700);
    made_ = GiveToOtherUser(Path());
  }
  bool Made() const { return made_; }
  std::filesystem::path Path() const { return root_ / "home"; }
  std::filesystem::path operator/(const std::string& name) const { return Path() / name; }

private:
  TempDir root_;
  bool made_ = false;
};

// A macro and not a function, because the skip and the ASSERT must return from the test itself and
// "home" must live in the test's scope.
#define SKIP_UNLESS_ANOTHER_USER_CAN_BE_USED()                                                         \
  if (!testing_files::CanActAsAnotherUser()) GTEST_SKIP() << "acting as another user needs root here"; \
  OtherUsersFolder home;                                                                               \
  ASSERT_TRUE(home.Made())

// The test process is root and plays the foreign owner; "the user" in the cases is kOtherUser, as
// whom the checked calls run.
TEST(SettingsFolder, OnlyAFolderOfTheUserThatNobodyElseMayWriteIsUsed) {
  SKIP_UNLESS_ANOTHER_USER_CAN_BE_USED();
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;  // run as root; nothing: leave it missing
    bool usable;
  };
  // Gives back a maker for one case. Without "ours" the folder stays root's, which makes it
  // another user's folder from the point of view of the checked call.
  const auto folder = [](mode_t mode, bool ours) {
    return [mode, ours](const std::filesystem::path& p) {
      // The umask may trim the mode of a new folder, so the wanted mode is set separately.
      std::filesystem::create_directory(p);
      ::chmod(p.c_str(), mode);
      if (ours) GiveToOtherUser(p);
    };
  };
  const Case cases[] = {
      {"the user's, 0700", folder(0700, true), true},
      {"the user's, 0755", folder(0755, true), true},
      {"the user's, writable by its group", folder(0775, true), false},
      {"the user's, writable by all", folder(0777, true), false},
      {"another user's", folder(0755, false), false},
      {"a file of the user",
       [](const std::filesystem::path& p) {
         WriteAll(p, "");
         GiveToOtherUser(p);
       },
       false},
      // Dotfile managers link whole folders: the user's link is followed, to the same rule.
      {"the user's link to a folder of the user",
       [&](const std::filesystem::path& p) {
         // The target passes the rule by itself, so this case depends only on the link being
         // followed.
         folder(0700, true)(home / "real");
         std::filesystem::create_directory_symlink(home / "real", p);
         GiveToOtherUser(p);
       },
       true},
      {"the user's link to another user's folder",
       [&](const std::filesystem::path& p) {
         folder(0700, false)(home / "real");
         std::filesystem::create_directory_symlink(home / "real", p);
         // The link is given away while its target has to stay root's, so the refusal can come
         // only from the owner of the target.
         GiveToOtherUser(p);
       },
       false},
      {"another user's link to a folder of the user",
       [&](const std::filesystem::path& p) {
         // Here the link stays root's and the target is fine: whoever owns the link could point it
         // elsewhere, so its owner counts as well.
         folder(0700, true)(home / "real");
         std::filesystem::create_directory_symlink(home / "real", p);
       },
       false},
      {"missing: made 0700", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path path = home / "brennic";
    // remove_all deletes a link but not what it points to, so the target needs a removal of its
    // own.
    std::filesystem::remove_all(path);
    std::filesystem::remove_all(home / "real");
    if (c.make) c.make(path);
    EXPECT_EQ(ReturnsTrueAsAnotherUser([&] {
                std::string problem;
                // The path is prepared under the user's identity. Both outcomes are checked in the
                // child: the expected answer and, for a refusal, the form of its message.
                const bool usable = sys::PrepareSettingsFolder(path, &problem);
                // A refusal is one line that names the folder.
                return usable == c.usable && (usable || (problem.find(path.string()) != std::string::npos &&
                                                         problem.find('\n') == std::string::npos));
              }),
              true);
    if (c.usable) {
      EXPECT_EQ(StatOf(path).st_uid, kOtherUser);
    }
    // Only a folder that the call itself made must be 0700; a usable one that was there, such as
    // the 0755 case, may keep its mode.
    if (c.usable && !c.make) {
      EXPECT_EQ(StatOf(path).st_mode & 07777, 0700u);
    }
  }
  // Root may use a folder of the user: the user's settings under sudo.
  EXPECT_TRUE(sys::IsSettingsFolder(home.Path(), nullptr));
}

TEST(SettingsFolder, IsNotMadeWhereOthersMayReplaceIt) {
  SKIP_UNLESS_ANOTHER_USER_CAN_BE_USED();
  struct Case {
    const char* what;
    mode_t parentMode;
    bool usable;
  };
  // Whoever may write a folder may rename or remove what is in it, so a settings folder there
  // could be swapped for another. The sticky bit limits that to the owner of the entry or of the
  // folder, and the same 0777 becomes usable.
  const Case cases[] = {
      {"in a folder all may write", 0777, false},
      {"in a sticky folder all may write, as /tmp", 01777, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path shared = home / "shared";
    std::filesystem::remove_all(shared);
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), c.parentMode);  // root's
    EXPECT_EQ(ReturnsTrueAsAnotherUser([&] { return sys::PrepareSettingsFolder(shared / "brennic", nullptr); }),
              c.usable);
    // A refusal must come before the folder is made, so nothing may be left behind.
    EXPECT_EQ(std::filesystem::exists(shared / "brennic"), c.usable);
  }
}

TEST(AtomicFile, AReplacedFileLendsItsModeOnlyWhenItIsTheUsersAndNeverWriteForOthers) {
  SKIP_UNLESS_ANOTHER_USER_CAN_BE_USED();
  struct Case {
    const char* what;
    // 0 stands for no old file, in which case oldIsTheUsers has no effect.
    mode_t oldMode;
    bool oldIsTheUsers;
    bool replaced;
    mode_t newMode;
  };
  // The user's 0640 is kept, while 0666 loses the write bits for group and others and becomes
  // 0644. The mode of a file of root's is not taken over: the new file gets 0600, as if there had
  // been none. A read-only file is refused, not replaced.
  const Case cases[] = {
      {"the user's 0640", 0640, true, true, 0640},      {"the user's 0666", 0666, true, true, 0644},
      {"another user's 0666", 0666, false, true, 0600}, {"the user's, read-only", 0444, true, false, 0444},
      {"none: a new file", 0, true, true, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path file = home / "config.ini";
    std::filesystem::remove(file);
    if (c.oldMode) {
      WriteAll(file, "old");
      ::chmod(file.c_str(), c.oldMode);
      // A file that is not handed over stays root's. The user can still replace it, since a rename
      // needs write permission on the folder and not on the file.
      if (c.oldIsTheUsers) GiveToOtherUser(file);
    }
    EXPECT_TRUE(ReturnsTrueAsAnotherUser([&] {
      std::string problem;
      const bool written = sys::WriteFileAtomically(file, "new", sys::Durability::kSynced, &problem);
      // A refusal says why and names the file.
      return written == c.replaced && (written || (problem.find(file.string()) != std::string::npos &&
                                                   problem.find("read-only") != std::string::npos));
    }));
    // After a refusal both the old text and the old mode must still be there.
    EXPECT_EQ(ReadAll(file), c.replaced ? "new" : "old");
    EXPECT_EQ(StatOf(file).st_mode & 07777, c.newMode);
    if (c.replaced) {
      // Replacing puts a new file in the old one's place, so even what was root's file now belongs
      // to the user who wrote it.
      EXPECT_EQ(StatOf(file).st_uid, kOtherUser);
    }
  }
}

TEST(AtomicFile, RootLeavesWhatItWritesInAUsersFolderToThatUser) {
  SKIP_UNLESS_ANOTHER_USER_CAN_BE_USED();
  WriteAll(home / "config.ini", "old");
  ::chmod((home / "config.ini").c_str(), 0640);
  GiveToOtherUser(home / "config.ini");

  // Root writes here directly, not through a child. Files that root creates would normally be
  // root's, and the user could then no longer open a 0600 one; the owner has to be set to the
  // user's.
  ASSERT_TRUE(sys::WriteFileAtomically(home / "config.ini", "new"));
  ASSERT_TRUE(sys::WriteFileAtomically(home / "new.ini", "new"));
  // Two levels are made in one call, and both are checked below: an outer folder left to root with
  // 0700 would shut the user out of the inner one.
  ASSERT_TRUE(sys::MakeDirectories(home / "config/deeper", 0700));
  // The lock is not kept; what matters is the lock file it leaves behind, which the user's
  // programs must be able to open later.
  ASSERT_TRUE(sys::FileLock::Acquire(home / "config.ini.lock"));
  for (const char* name : {"config.ini", "new.ini", "config", "config/deeper", "config.ini.lock"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(StatOf(home / name).st_uid, kOtherUser);
  }
  EXPECT_EQ(StatOf(home / "config.ini").st_mode & 07777, 0640u);
  // The user's own run reads and replaces all of it.
  EXPECT_TRUE(ReturnsTrueAsAnotherUser([&] {
    // Ownership alone is not the goal: the user must be able to load, update and add files after
    // root's run.
    return sys::IniFile::Load(home / "config.ini").Opened() && sys::WriteProfileInt(home / "new.ini", "S", "K", 1) &&
           sys::WriteFileAtomically(home / "config/deeper/file", "x");
  }));
}

// What lies at the path decides what a write does: a link stays and the file it names is
// written; anything else that is not a regular file stays as it is and the write is refused.
TEST(AtomicFile, ALinkIsKeptAndWhatIsNoRegularFileIsRefused) {
  TempDir dir;
  std::filesystem::create_directories(dir / "dotfiles");
  WriteAll(dir / "dotfiles/kcminputrc", "old");
  ::chmod((dir / "dotfiles/kcminputrc").c_str(), 0640);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const bool madeDevice = ::mknod((dir / "full").c_str(), S_IFCHR | 0600, ::makedev(1, 7)) == 0;
  ASSERT_TRUE(testing_files::MakeFifo(dir / "fifo"));
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink("dotfiles/kcminputrc", dir / "link");
  std::filesystem::create_symlink(dir / "link", dir / "chain");
  std::filesystem::create_symlink("dotfiles/new.ini", dir / "dangling");
  std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(pipeEnds[1]), dir / "stdout");
  std::filesystem::create_symlink("fifo", dir / "fifo-link");

  struct Case {
    const char* name;
    const char* written;  // the file that holds the data afterwards; null: refused
  };
  std::vector<Case> cases = {
      {"link", "dotfiles/kcminputrc"}, {"chain", "dotfiles/kcminputrc"}, {"dangling", "dotfiles/new.ini"},
      {"fifo", nullptr},               {"folder", nullptr},              {"stdout", nullptr},
      {"fifo-link", nullptr},
  };
  if (madeDevice) cases.push_back({"full", nullptr});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const struct stat before = StatOf(dir / c.name);
    std::string problem;
    EXPECT_EQ(sys::WriteFileAtomically(dir / c.name, c.name, sys::Durability::kSynced, &problem), c.written != nullptr)
        << problem;
    const struct stat after = StatOf(dir / c.name);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (c.written) {
      EXPECT_EQ(ReadAll(dir / c.written), c.name);
    } else {
      EXPECT_NE(problem.find(c.name), std::string::npos) << problem;
      EXPECT_NE(problem.find("not a regular file"), std::string::npos) << problem;
    }
  }
  EXPECT_EQ(StatOf(dir / "dotfiles/kcminputrc").st_mode & 07777, 0640u);
  EXPECT_EQ(testing_files::Entries(dir / "dotfiles"), (std::vector<std::string>{"kcminputrc", "new.ini"}));
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

// A write killed before its rename leaves its temporary file; the next write of that file
// removes it, and leaves what is not such a file, or is a live writer's.
TEST(AtomicFile, TemporaryFilesOfKilledWritesGoWithTheNextWrite) {
  TempDir dir;
  const std::vector<std::string> kept = {
      ".config.ini.lock01",  // a live writer's, below
      ".config.ini.Ab12C",   // not mkostemp's
      ".config.ini.Ab1-Cd",  // nor this
      ".other.ini.Ab12Cd",   // another file's
      "config.ini.Ab12Cd",
  };
  for (const std::string& name : kept) WriteAll(dir / name, "x");
  WriteAll(dir / ".config.ini.Ab12Cd", "left by a killed write");
  WriteAll(dir / ".config.ini.zZ0099", "and by another");
  testing_files::HeldByAnotherProcess writer(
      [&] { return ::flock(::open((dir / ".config.ini.lock01").c_str(), O_RDONLY), LOCK_EX) == 0; });
  ASSERT_TRUE(writer.Holding());

  ASSERT_TRUE(sys::WriteFileAtomically(dir / "config.ini", "new"));
  std::vector<std::string> expected = kept;
  expected.push_back("config.ini");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(testing_files::Entries(dir.Path()), expected);
  EXPECT_EQ(ReadAll(dir / "config.ini"), "new");
}

TEST(FileLock, AWaitForALockThatAnotherProgramKeepsEnds) {
  TempDir dir;
  const auto lockFile = dir / "config.ini.lock";
  // Another program holds the flock.
  testing_files::HeldByAnotherProcess holder(
      [&] { return ::flock(::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600), LOCK_EX) == 0; });
  // Without this check the waits below might meet a free lock and prove nothing.
  ASSERT_TRUE(holder.Holding());
  // In a child: a wait that never ends fails the test instead of hanging it.
  EXPECT_TRUE(testing_files::ReturnsTrueInAChild([&] {
    std::string problem;
    // The limit of 100 ms has to end the wait, because the holder keeps its lock until Release is
    // called further down.
    const bool refused = !sys::FileLock::Acquire(lockFile, &problem, std::chrono::milliseconds(100));
    return refused && problem.find(lockFile.string()) != std::string::npos;
  }));
  // An update of the file gives up the same way, and leaves the file alone.
  WriteAll(dir / "config.ini", "[Setting]\nDevice=1\n");
  // The update locks "config.ini.lock", the very file the holder has. No limit is passed here, so
  // this relies on the update ending its wait by itself.
  EXPECT_TRUE(testing_files::ReturnsTrueInAChild(
      [&] { return !sys::WriteProfileInt(dir / "config.ini", "Setting", "Device", 0); }));
  EXPECT_EQ(ReadAll(dir / "config.ini"), "[Setting]\nDevice=1\n");

  // A lock let go during the wait is had.
  std::thread letGo([&] {
    // The pause makes it likely that the main thread is already waiting when the lock is let go;
    // 10 seconds leave ample room for that.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    holder.Release();
  });
  EXPECT_TRUE(sys::FileLock::Acquire(lockFile, nullptr, std::chrono::seconds(10)));
  // Destroying a thread that was not joined ends the process. EXPECT above does not return early,
  // so this line is reached even when the lock was not had.
  letGo.join();
}

TEST(SettingsFiles, AFileThatCannotBeReadIsNamedWithTheReasonAndLeftAsItIs) {
  SKIP_UNLESS_ANOTHER_USER_CAN_BE_USED();
  struct Case {
    const char* what;
    std::string text;
    mode_t mode;
    const char* reason;
  };
  // The first text is longer than the limit by its 10-character "[Setting]" line and is readable
  // for all, so only its size can be the reason. The second is small but root's with 0600, so only
  // the permission can be.
  const Case cases[] = {
      {"larger than a settings file is", "[Setting]\n" + std::string(sys::IniFile::kMaxFileBytes, 'x'), 0644,
       "larger than"},
      {"another user's, unreadable", "[Setting]\nDevice=1\n", 0600, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path ini = home / "config.ini";
    const std::filesystem::path store = home / "registry";
    for (const auto& file : {ini, store}) {
      WriteAll(file, c.text);
      ::chmod(file.c_str(), c.mode);  // root's
    }
    EXPECT_TRUE(ReturnsTrueAsAnotherUser([&] {
      const sys::IniFile loaded = sys::IniFile::Load(ini);
      std::string saveProblem;
      sys::RegistryStore registry(store);
      // The write must fail as well as the read: replacing a file whose content could not be read
      // would drop what it held. LastProblem is looked at after both calls, so it has to name the
      // file and the reason then too.
      const bool registryRefused = !registry.ReadValue(sys::RegistryRoot::kCurrentUser, "K", "V") &&
                                   !registry.WriteValue(sys::RegistryRoot::kCurrentUser, "K", "V", "1") &&
                                   registry.LastProblem().find(store.string()) != std::string::npos &&
                                   registry.LastProblem().find(c.reason) != std::string::npos;
      // The update reports the same text as the load, so the user sees one reason whichever call
      // meets the file first.
      return !loaded.Opened() && loaded.Problem().find(ini.string()) != std::string::npos &&
             loaded.Problem().find(c.reason) != std::string::npos &&
             !sys::WriteProfileInt(ini, "Setting", "Device", 0, &saveProblem) && saveProblem == loaded.Problem() &&
             registryRefused;
    }));
    // The folder is the user's, who could have replaced either file by a rename; unchanged text
    // shows that the refusal came before that.
    EXPECT_EQ(ReadAll(ini), c.text);
    EXPECT_EQ(ReadAll(store), c.text);
  }
}

}  // namespace
