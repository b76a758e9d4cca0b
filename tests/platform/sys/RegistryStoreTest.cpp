/*
 * Checks a registry kept as a text file, and the key object that works on top of it. RegistryStore
 * finds a value by root, key path and name; RegistryKey turns a text such as HKEY_CURRENT_USER\K
 * into a root and a path, and then reads and writes through a store it is given. Several tests
 * write with one store object and read with another, or edit the file by hand, because programs
 * meet only in the file. Writes depend on a lock file beside the store.
 */
#include "platform/sys/RegistryStore.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/sys/RegistryKey.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace {

using sys::RegistryKey;
using sys::RegistryRoot;
using sys::RegistryStore;
using testing_files::TempDir;

constexpr RegistryRoot kUser = RegistryRoot::kCurrentUser;

TEST(RegistryStore, ValuesPersistAndNamesIgnoreCase) {
  TempDir dir;
  const auto file = dir / "app/registry";
  {
    // The inner scope ends this store before the second one opens, so what is read later can only
    // come from the file. The folder "app" does not exist yet; the write has to make it.
    RegistryStore store(file);
    ASSERT_TRUE(store.WriteValue(kUser, "Control Panel\\Mouse", "MouseSpeed", "1"));
    // Other case, a doubled separator and a trailing one still name the same key and value, so
    // this replaces "1" with "2".
    ASSERT_TRUE(store.WriteValue(kUser, "control panel\\\\MOUSE\\", "mousespeed", "2"));
    ASSERT_TRUE(store.WriteValue(RegistryRoot::kLocalMachine, "Control Panel\\Mouse", "MouseSpeed", "machine"));
    // The file is made of lines with quoted text, so quotes, backslashes, the line break and "=]"
    // come back whole only if they are escaped on the way out and restored on the way in.
    const std::string awkward = "a \"quoted\" \\path\\\nsecond line\t=]";
    ASSERT_TRUE(store.WriteValue(kUser, "Software\\Odd", "na\"me=", awkward));
  }
  RegistryStore again(file);  // a second program on the same file
  EXPECT_EQ(again.ReadValue(kUser, "CONTROL PANEL\\mouse", "MOUSESPEED"), "2");
  EXPECT_EQ(again.ReadValue(RegistryRoot::kLocalMachine, "Control Panel\\Mouse", "MouseSpeed"), "machine");
  EXPECT_EQ(again.ReadValue(RegistryRoot::kClassesRoot, "Control Panel\\Mouse", "MouseSpeed"), std::nullopt);
  EXPECT_EQ(again.ReadValue(kUser, "Software\\Odd", "na\"me="), "a \"quoted\" \\path\\\nsecond line\t=]");
  EXPECT_FALSE(again.KeyExists(kUser, "Control Panel\\Desktop"));
  // The mask drops set-id and sticky bits, leaving the permission bits: a folder made by the store
  // is open to its owner alone.
  EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST(RegistryStore, LocationFollowsTheConfigurationFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/x/conf", "/home/u", "/x/conf/prog/registry"},
      {"", "/home/u", "/home/u/.config/prog/registry"},
      {"relative", "/home/u", "/home/u/.config/prog/registry"},  // only absolute paths count
      {"", "", ""},
  };
  // PathFor takes both folders as arguments, so the cases need no change to the environment.
  // Without an absolute folder the result is an empty path.
  for (const Case& c : cases) {
    EXPECT_EQ(RegistryStore::PathFor(c.xdg, c.home, "prog"), std::filesystem::path(c.expected));
  }
  // Every program of the user meets in the same store.
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied before setenv, which may make the pointer from getenv invalid. Afterwards the pointer
  // serves only to tell an unset variable from an empty one.
  const std::string restore = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  EXPECT_EQ(RegistryStore::DefaultPath(), std::filesystem::path("/x/conf/desktop-settings/registry"));
  if (saved) {
    ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(RegistryStore, TwoProgramsWritingAtOnceKeepAllValues) {
  TempDir dir;
  const auto file = dir / "registry";
  constexpr int kEach = 60;
  // The store is built inside the lambda, after the fork, so the two processes share nothing but
  // the file and its lock.
  const auto writeMany = [&](const char* prefix) {
    RegistryStore store(file);
    bool ok = true;
    for (int i = 0; i < kEach; ++i) {
      // The write stands before "&& ok" so that it still runs after an earlier one has failed.
      ok = store.WriteValue(kUser, "Race", prefix + std::to_string(i), std::to_string(i)) && ok;
    }
    return ok;
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit skips the destructors; a normal return would let the child's TempDir clean up the folder
  // the parent is still using.
  if (child == 0) ::_exit(writeMany("child") ? 0 : 1);
  // EXPECT, not ASSERT, so that a failure here still reaches waitpid.
  EXPECT_TRUE(writeMany("parent"));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // If a writer read the file, added its value and replaced the file without holding the lock
  // throughout, values of the other process would be missing here.
  RegistryStore store(file);
  for (int i = 0; i < kEach; ++i) {
    EXPECT_EQ(store.ReadValue(kUser, "Race", "child" + std::to_string(i)), std::to_string(i));
    EXPECT_EQ(store.ReadValue(kUser, "Race", "parent" + std::to_string(i)), std::to_string(i));
  }
}

TEST(RegistryStore, ACorruptStoreKeepsTheLinesThatParse) {
  TempDir dir;
  const auto file = dir / "registry";
  // In order: a value before any key, a good one, one without its closing quote, one with an
  // unknown escape, a line of raw bytes, and a good one again. The last shows that bad lines do
  // not end the key they stand in.
  testing_files::WriteAll(file,
                          "\"Orphan\"=\"1\"\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"1\"\n\"b\"=\"unterminated\n"
                          "\"c\"=\"\\q\"\n\x01\x02\xff\n\"d\"=\"4\"\n");
  RegistryStore store(file);
  EXPECT_EQ(store.ReadValue(kUser, "K", "a"), "1");
  EXPECT_EQ(store.ReadValue(kUser, "K", "b"), std::nullopt);
  EXPECT_EQ(store.ReadValue(kUser, "K", "c"), std::nullopt);
  EXPECT_EQ(store.ReadValue(kUser, "K", "d"), "4");
  // A value above the first key line belongs to no key, not even to the root's empty path.
  EXPECT_EQ(store.ReadValue(kUser, "", "Orphan"), std::nullopt);
}

TEST(RegistryStore, AHandEditedStoreKeepsItsKeysAndUnparsedLinesThroughAWrite) {
  TempDir dir;
  const auto file = dir / "registry";
  const std::string unparsed[] = {"; kept by hand", "# a note in the key", "not a value line", "\"broken\"=\"x"};
  // The lines end in CR LF; the reads below show that the CR does not become part of a value.
  testing_files::WriteAll(file,
                          "; kept by hand\r\n"
                          "[HKEY_CURRENT_USER\\Control Panel\\Mouse]\r\n"
                          "\"MouseSpeed\"=\"1\"\r\n"
                          "# a note in the key\r\n"
                          "not a value line\r\n"
                          "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                          "\"broken\"=\"x\r\n"
                          "\"WheelScrollLines\"=\"3\"\r\n");
  RegistryStore store(file);
  EXPECT_EQ(store.ReadValue(kUser, "Control Panel\\Mouse", "MouseSpeed"), "1");
  EXPECT_EQ(store.ReadValue(kUser, "Control Panel\\Desktop", "WheelScrollLines"), "3");

  // Changing one value writes out the other keys and the unparsed lines as well; whatever the
  // parser dropped would be lost at this point.
  ASSERT_TRUE(store.WriteValue(kUser, "Control Panel\\Desktop", "WheelScrollLines", "-1"));
  EXPECT_EQ(store.ReadValue(kUser, "Control Panel\\Mouse", "MouseSpeed"), "1");
  EXPECT_EQ(store.ReadValue(kUser, "Control Panel\\Desktop", "WheelScrollLines"), "-1");
  const std::string text = testing_files::ReadAll(file);
  // Looking for the line directly followed by a line feed also shows that the written file no
  // longer has the CR.
  for (const std::string& line : unparsed) EXPECT_NE(text.find(line + "\n"), std::string::npos) << line;
}

TEST(RegistryStore, WritesFailWhenTheStoreCannotBeLocked) {
  TempDir dir;
  const auto file = dir / "registry";
  // The lock's path is the store's path with ".lock" added. A folder there cannot be opened for
  // writing, so the lock is never had.
  std::filesystem::create_directory(dir / "registry.lock");  // not a lockable file
  RegistryStore store(file);
  EXPECT_FALSE(store.WriteValue(kUser, "K", "a", "1"));
  RegistryKey key(store);
  // Opening creates a key that is absent, which is a write, so it fails with the lock and leaves
  // the key closed.
  EXPECT_FALSE(key.Open("HKEY_CURRENT_USER\\K"));
  EXPECT_FALSE(key.IsOpen());
}

TEST(RegistryKey, OpenTextNamesTheRootOrMeansTheMachineRoot) {
  struct Case {
    const char* text;
    RegistryRoot root;
    const char* path;
  };
  // A root counts only as the whole first part of the text: HKEY_CURRENT_USERS merely begins like
  // one, so it stays in the path under the machine root.
  const Case cases[] = {
      {"HKEY_CURRENT_USER\\Control Panel\\Mouse", kUser, "Control Panel\\Mouse"},
      {"hkey_current_user\\Software", kUser, "Software"},
      {"HKEY_LOCAL_MACHINE\\Software\\X", RegistryRoot::kLocalMachine, "Software\\X"},
      {"HKEY_CURRENT_CONFIG\\Display", RegistryRoot::kCurrentConfig, "Display"},
      {"HKEY_CLASSES_ROOT\\.mp3", RegistryRoot::kClassesRoot, ".mp3"},
      {"Software\\X", RegistryRoot::kLocalMachine, "Software\\X"},
      {"HKEY_CURRENT_USERS\\X", RegistryRoot::kLocalMachine, "HKEY_CURRENT_USERS\\X"},
  };
  TempDir dir;
  RegistryStore store(dir / "registry");
  // One key object serves all cases, so each Open must also replace the root and path of the one
  // before.
  RegistryKey key(store);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(key.Open(c.text));  // creates the key
    EXPECT_EQ(key.Root(), c.root);
    EXPECT_EQ(key.Path(), c.path);
    EXPECT_TRUE(store.KeyExists(c.root, c.path));
  }
}

TEST(RegistryKey, ReadsOnlyWhatFitsTheCallersBuffer) {
  TempDir dir;
  RegistryStore store(dir / "registry");
  RegistryKey key(store);
  EXPECT_FALSE(key.WriteString("v", "1"));  // nothing open yet
  ASSERT_TRUE(key.Open("HKEY_CURRENT_USER\\Control Panel\\Desktop"));
  ASSERT_TRUE(key.WriteString("WheelScrollLines", "-1"));
  // The size counts the ending NUL: "-1" needs 3. With 2 there is no shortened text but no value
  // at all.
  EXPECT_EQ(key.ReadString("WheelScrollLines", 3), "-1");
  EXPECT_EQ(key.ReadString("WheelScrollLines", 2), std::nullopt);  // no room for the NUL
  EXPECT_EQ(key.ReadString("Missing", 80), std::nullopt);
  key.Close();
  EXPECT_EQ(key.ReadString("WheelScrollLines", 80), std::nullopt);
}

TEST(RegistryStore, AStoreThatIsNoRegularFileIsNeitherReadNorReplaced) {
  TempDir dir;
  const auto fifo = dir / "registry";
  ASSERT_TRUE(testing_files::MakeFifo(fifo));
  RegistryStore store(fifo);
  // Opening a FIFO to read waits for a writer that never comes, so both calls run in a child,
  // where a hang fails the test without stopping the run.
  EXPECT_TRUE(testing_files::ReturnsTrueInAChild([&] { return !store.ReadValue(kUser, "K", "a").has_value(); }));
  EXPECT_TRUE(testing_files::ReturnsTrueInAChild([&] { return !store.WriteValue(kUser, "K", "a", "1"); }));
  // Replacing the file by a rename would have left a regular file here.
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
}

}  // namespace
