/*
 * Checks the INI reader and writer: lookup rules, edits that keep the rest of the text,
 * checksummed binary values, and saving to disk. The early tests parse text in memory and need no
 * files. The later ones work in a temporary folder and cover a missing file, a write that fails
 * half-way, several writers at once, and a FIFO in place of the file. IniFile is loaded, changed
 * and saved as a whole, while sys::WriteProfileInt does one complete update of the file per call.
 */
#include "platform/sys/IniFile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <thread>

#include "platform/sys/AtomicFile.h"
#include "tests/platform/sys/FileTestSupport.h"

namespace {

using sys::IniFile;
using testing_files::Entries;
using testing_files::FileSizeLimit;
using testing_files::ReadAll;
using testing_files::TempDir;
using testing_files::WriteAll;

// Names are repeated with different values, so the value found tells which line won: 3 comes from
// the first key, 4 would come from its duplicate.
constexpr std::string_view kSample =
    "Orphan=before any section\n"
    "; a comment\n"
    "[Setting]\n"
    "  CurrentProfile = 3  \n"
    "currentprofile=4\n"
    "Quoted=\"  padded  \"\n"
    "Empty=\n"
    "NoEquals\n"
    "Number=-42abc\n"
    "Text=abc\n"
    "[setting]\n"
    "Late=never seen\n"
    "[Other]\n"
    "CurrentProfile=9\n";

TEST(IniFile, ReadsLikeThePrivateProfileFunctions) {
  const IniFile ini = IniFile::Parse(kSample);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;  // nullptr: the key is not found
  };
  const Case cases[] = {
      {"SETTING", "currentPROFILE", "3"},   // names ignore case; first key wins
      {"Setting", "Quoted", "  padded  "},  // quotes removed, inside kept
      {"Setting", "Empty", ""},
      {"Setting", "Late", nullptr},  // only the first section of that name counts
      {"Setting", "NoEquals", nullptr},
      {"Setting", "Orphan", nullptr},  // a key before any section belongs to none
      {"Other", "CurrentProfile", "9"},
      {"Missing", "CurrentProfile", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    const std::optional<std::string> value = ini.Get(c.section, c.key);
    // Compares presence first, so that an empty value ("Empty=") is told apart from a key that is
    // not found.
    ASSERT_EQ(value.has_value(), c.expected != nullptr);
    if (value) {
      EXPECT_EQ(*value, c.expected);
    }
  }
  EXPECT_EQ(ini.GetInt("Setting", "CurrentProfile", -1), 3);
  // Reading stops at the first character that is not a digit, so "-42abc" gives -42; the default
  // is used only when the key is missing.
  EXPECT_EQ(ini.GetInt("Setting", "Number", -1), -42);
  EXPECT_EQ(ini.GetInt("Setting", "Text", -1), 0);  // present but not a number
  EXPECT_EQ(ini.GetInt("Setting", "Absent", -1), -1);
  EXPECT_EQ(ini.GetString("Setting", "Absent", "fallback"), "fallback");
}

TEST(IniFile, WritesChangeOnlyTheirOwnLines) {
  IniFile ini =
      IniFile::Parse("; kept\r\n[Setting]\r\nMouseType=1\r\nmousecolor=2\r\n\r\n[OSDSetting]\r\nconfig=00\r\n");
  ini.SetInt("Setting", "MouseColor", 7);       // existing key, its own spelling kept
  ini.SetInt("Setting", "CurrentProfile", 2);   // new key after the section's last key
  ini.SetString("MacroOSD", "MacroName", "m");  // new section at the end
  // Added lines take the file's CRLF endings, and the new key goes before the blank line that
  // closes its section, not after it.
  EXPECT_EQ(ini.Text(),
            "; kept\r\n[Setting]\r\nMouseType=1\r\nmousecolor=7\r\nCurrentProfile=2\r\n\r\n"
            "[OSDSetting]\r\nconfig=00\r\n[MacroOSD]\r\nMacroName=m\r\n");
}

TEST(IniFile, AValueCannotAddLinesToTheFile) {
  IniFile ini = IniFile::Parse("[MacroOSD]\n");
  ini.SetString("MacroOSD", "MacroName", "x\n[Setting]\nCurrentProfile=4");
  EXPECT_FALSE(ini.Get("Setting", "CurrentProfile").has_value());
  // Line breaks in the value become spaces, so the would-be header stays inside the value instead
  // of opening a section.
  EXPECT_EQ(ini.GetString("MacroOSD", "MacroName", ""), "x [Setting] CurrentProfile=4");
}

TEST(IniFile, StructureIsHexWithAChecksumByte) {
  IniFile ini = IniFile::Parse("");
  const std::array<std::uint8_t, 3> data{0x01, 0x02, 0xFF};
  ini.SetStruct("S", "k", data);
  // The last byte is the low byte of the sum of the others: 01 + 02 + FF = 102 hex, which leaves
  // 02.
  EXPECT_EQ(ini.GetString("S", "k", ""), "0102FF02");
  std::array<std::uint8_t, 3> back{};
  ASSERT_TRUE(ini.GetStruct("S", "k", back));
  EXPECT_EQ(back, data);
}

TEST(IniFile, AFailedStructureReadLeavesTheBufferAsItWas) {
  const IniFile ini = IniFile::Parse(
      "[S]\n"
      "short=0102\n"        // truncated
      "long=0102FF0200\n"   // one byte too many
      "sum=0102FF03\n"      // wrong checksum
      "digit=01G2FF02\n"    // not hexadecimal
      "lower=0102ff02\n");  // lower-case digits are fine
  for (const char* key : {"short", "long", "sum", "digit", "missing"}) {
    SCOPED_TRACE(key);
    // The marker bytes would show a partial decode: "digit" starts with a valid 01 before its bad
    // character, and that byte must not reach the buffer.
    std::array<std::uint8_t, 3> buffer{0xAA, 0xBB, 0xCC};
    EXPECT_FALSE(ini.GetStruct("S", key, buffer));
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 3>{0xAA, 0xBB, 0xCC}));
  }
  std::array<std::uint8_t, 3> buffer{};
  EXPECT_TRUE(ini.GetStruct("S", "lower", buffer));
}

TEST(IniFile, MalformedFilesGiveDefaults) {
  std::string binary(4096, '\0');
  // 131 is odd, so any 256 bytes in a row take each value once, NUL, line breaks and brackets
  // included, and the data is the same on every run.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 131 + 7);
  const std::string cases[] = {
      "[Setting]\nCurrentProfile=" + std::string(10 << 20, '7') + "\n",  // 10-MB line
      std::string(10 << 20, '[') + "\n[Setting\nCurrentProfile=1\n",     // never-closed headers
      "CurrentProfile=1\nMouseType=2\n",                                 // keys without a section
      binary,
      "[Setting]\n" + binary,
  };
  for (const std::string& text : cases) {
    const IniFile ini = IniFile::Parse(text);
    // The third case does hold MouseType=2, but outside any section, so even there the default
    // must come back.
    EXPECT_EQ(ini.GetInt("Setting", "MouseType", -1), -1);
    std::array<std::uint8_t, 8> buffer{};
    // In the first case the value is made of valid hex digits, but it is far longer than the 18
    // that 8 bytes and a checksum take.
    EXPECT_FALSE(ini.GetStruct("Setting", "CurrentProfile", buffer));
  }
  // A 10-MB number is read, and saturates rather than wrapping.
  EXPECT_EQ(IniFile::Parse(cases[0]).GetInt("Setting", "CurrentProfile", -1), INT32_MAX);
}

TEST(IniFile, MissingFileGivesDefaultsAndIsCreatedOnSave) {
  TempDir dir;
  const auto path = dir / "config.ini";
  // Loading a missing file still gives a usable object that remembers its path, which is why
  // Save() takes none.
  IniFile ini = IniFile::Load(path);
  EXPECT_FALSE(ini.Opened());
  EXPECT_EQ(ini.GetInt("Setting", "CurrentProfile", -1), -1);
  ini.SetInt("Setting", "CurrentProfile", 1);
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(ReadAll(path), "[Setting]\nCurrentProfile=1\n");
  // The section is found although its case differs, so the key joins [Setting] and no second
  // section appears.
  ASSERT_TRUE(sys::WriteProfileInt(path, "setting", "Device", 1));
  EXPECT_EQ(ReadAll(path), "[Setting]\nCurrentProfile=1\nDevice=1\n");
  // The lock file stays: removing it could let two writers hold locks on different files.
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"config.ini", "config.ini.lock"}));
}

TEST(IniFile, AWriteFailingPartWayLeavesTheOldFileWhole) {
  TempDir dir;
  const auto path = dir / "config.ini";
  const std::string oldText = "[Setting]\nCurrentProfile=1\n";
  WriteAll(path, oldText);
  IniFile ini = IniFile::Load(path);
  // 64 KiB is well above the limit set below, so the save must fail in the middle of writing, not
  // at the start.
  ini.SetString("OSDData", "Message", std::string(64 * 1024, 'x'));
  {
    FileSizeLimit limit(4096);  // the new file stops growing at 4 KiB
    EXPECT_FALSE(ini.Save());
  }
  EXPECT_EQ(ReadAll(path), oldText);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"config.ini"});  // no temporary left
}

TEST(IniFile, WritersInThreadsAndProcessesLoseNoUpdate) {
  TempDir dir;
  const auto path = dir / "config.ini";
  constexpr int kEach = 100;
  const auto writeMany = [&](const std::string& prefix) {
    bool ok = true;
    // The write stands before "&& ok", so one failure does not skip the remaining writes.
    for (int i = 0; i < kEach; ++i) ok = sys::WriteProfileInt(path, "Setting", prefix + std::to_string(i), i) && ok;
    return ok;
  };
  // Forked before the thread starts, since a child gets only the thread that called fork, and a
  // lock held by another thread would stay locked in it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit runs no destructors or exit handlers, so the child neither removes the folder the parent
  // still uses nor goes on with the test run.
  if (child == 0) ::_exit(writeMany("Child") ? 0 : 1);
  bool threadOk = false;
  std::thread thread([&] { threadOk = writeMany("Thread"); });
  EXPECT_TRUE(writeMany("Main"));
  thread.join();
  EXPECT_TRUE(threadOk);
  int status = 0;
  // The child must have ended before the file is loaded, or keys it had yet to write would count
  // as lost.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const IniFile ini = IniFile::Load(path);
  int lost = 0;
  for (const char* prefix : {"Child", "Thread", "Main"}) {
    // A missing key reads as -1, which matches no i, so lost counts both absent and wrong values
    // among the 300 keys.
    for (int i = 0; i < kEach; ++i) lost += ini.GetInt("Setting", prefix + std::to_string(i), -1) != i;
  }
  EXPECT_EQ(lost, 0);
}

TEST(IniFile, SpecialFilesAreRefusedWithoutWaiting) {
  TempDir dir;
  // The FIFO has the settings file's own name, so reading, loading and updating all meet it where
  // they expect a regular file. Opening a FIFO for reading normally waits for a writer, so each
  // attempt runs in a child with a time limit.
  const auto fifo = dir / "config.ini";
  ASSERT_TRUE(testing_files::MakeFifo(fifo));
  EXPECT_TRUE(testing_files::ReturnsTrueInAChild(
      [&] { return sys::ReadFileLimited(fifo, 1024).status == sys::FileStatus::kUnreadable; }));
  EXPECT_TRUE(testing_files::ReturnsTrueInAChild([&] { return !IniFile::Load(fifo).Opened(); }));
  EXPECT_TRUE(testing_files::ReturnsTrueInAChild([&] { return !sys::WriteProfileInt(fifo, "Setting", "Device", 1); }));
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);  // never replaced
}

}  // namespace
