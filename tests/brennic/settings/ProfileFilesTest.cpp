/*
 * Checks how a settings block is saved to and loaded from five profile files and config.ini, and
 * how single values in those files are judged. Most tests fill or load a block, save it or damage
 * the files, load again and compare records byte by byte. The current profile is special: on
 * loading it also takes mouse values from the registry store that the fixture shares with the file
 * code. Other tests cover a save that fails part way, single key writes beside full saves on
 * another thread, and the order of the written keys. The format and range tests work on INI text
 * in memory, without the fixture.
 */
#include "brennic/settings/ProfileFiles.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <thread>

#include "tests/brennic/settings/SettingsFixture.h"

namespace {

using brennic::ButtonRecord;
using brennic::kButtonCount;
using brennic::kProfileCount;
using brennic::ProfileRecord;
using brennic::SettingsBlock;
using testing_files::EntriesBesideLocks;
using testing_files::ReadAll;
using testing_files::WriteAll;

// Where two blocks first differ, for a readable failure.
std::string FirstDifference(const SettingsBlock& a, const SettingsBlock& b) {
  // Compares raw bytes, so padding and unused array elements count too, and a field added later is
  // covered without a change here.
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  for (std::size_t i = 0; i < sizeof(SettingsBlock); ++i) {
    if (x[i] == y[i]) continue;
    // This assumes that 4 bytes come before the profile array; what lies before or behind the
    // array is reported by its block offset. Changing the start of the block means changing the 4
    // here and below.
    if (i < 4 || i >= 4 + kProfileCount * sizeof(ProfileRecord)) {
      return "block offset " + std::to_string(i);
    }
    // For the first byte of profile 2, i - 4 is twice the record size: the division gives 2 and
    // the remainder 0.
    const std::size_t inProfile = (i - 4) % sizeof(ProfileRecord);
    return "profile " + std::to_string((i - 4) / sizeof(ProfileRecord)) + " offset " + std::to_string(inProfile);
  }
  return "none";
}

// Gives the default record for button j, to compare loaded buttons with. Nothing is set here
// before the call and the comparison is by bytes, so brennic::NewButton has to fill the whole
// record.
ButtonRecord NewButton(int j) {
  ButtonRecord record;
  brennic::NewButton(record, j);
  return record;
}

bool SameBytes(const ButtonRecord& a, const ButtonRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class ProfileFilesTest : public brennic_test::SettingsFixture {
protected:
  // The vector holds pointers, so a reference handed out earlier stays valid when a later call
  // makes the vector grow. The tests hold up to three such blocks at once; they are freed with the
  // fixture.
  SettingsBlock& NewBlock() {
    blocks.push_back(std::make_unique<SettingsBlock>());
    brennic::ResetSettings(*blocks.back());
    return *blocks.back();
  }

  std::vector<std::unique_ptr<SettingsBlock>> blocks;  // 39 KB each: not on the stack
};

TEST_F(ProfileFilesTest, WithoutFilesEveryProfileIsNew) {
  SettingsBlock& block = NewBlock();
  files.LoadAllSettings(block);
  EXPECT_EQ(block.currentProfile, 0);
  EXPECT_EQ(block.mouseType, -1);
  EXPECT_EQ(block.mouseColor, -1);
  const int switchIndicators[kProfileCount] = {1, 3, 2, 5, 4};
  for (int i = 0; i < kProfileCount; ++i) {
    SCOPED_TRACE(i);
    const ProfileRecord& p = block.profiles[i];
    // The names count from 1 and the files from 0: the profile in Default0.gmp is called
    // "Default1".
    EXPECT_EQ(brennic::FieldText(p.ProFileName), "Default" + std::to_string(i + 1));
    EXPECT_EQ(p.ProfileSwitchIndictor, switchIndicators[i]);
    EXPECT_EQ(p.DbleClickSpeed, 500);
    EXPECT_EQ(p.CpiLevel_X[5], 40);
    EXPECT_EQ(p.dpiIndicator[4], 4);
    // Collected into lists so that a failure prints the whole button layout and not one wrong
    // button.
    std::vector<int> types, numbers;
    for (const ButtonRecord& b : p.buttons) {
      types.push_back(b.type);
      numbers.push_back(b.number);
    }
    EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 8, 7, 13, 4, 21, 54, 55, 0, 0, 0, 9, 10}));
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  }
}

TEST_F(ProfileFilesTest, SavedSettingsLoadBackExceptTheFieldsWithoutMatchingKeys) {
  SettingsBlock& saved = NewBlock();
  for (int i = 0; i < kProfileCount; ++i) brennic::NewProfile(saved.profiles[i], i);
  saved.currentProfile = 1;
  saved.mouseType = 5;
  saved.mouseColor = 2;
  ProfileRecord& current = saved.profiles[1];
  current.AccelerationFlag = 1;
  current.Acceleration = 15;  // survives the registry: row 15 reads back as 15
  // Profile 2 is not the current one, so its mouse fields must come back from its file. That is
  // why a page flag of 1 and a line count of 3 can survive together; read from the registry, a
  // page setting would turn the count into 0.
  ProfileRecord& p = saved.profiles[2];
  brennic::SetFieldText(p.GameFile, "/opt/games/arena");
  p.ScrollWheelFlag = 1;
  p.ScrollWheelSpeed = 3;
  p.Color1Type = 200;
  p.CpiLevel_X[4] = 64;
  ButtonRecord& macro = p.buttons[3];
  macro.type = brennic::kFunctionMacro;
  macro.repeatCount = 3;
  brennic::SetMacroName(macro, "combo");
  macro.eventCount = 2;
  macro.events[0] = {0x04, 1, 120};
  macro.events[1] = {0x04, 2, 0};
  ButtonRecord& launcher = p.buttons[7];
  launcher.type = brennic::kFunctionRunProgram;
  brennic::SetFieldText(launcher.program, "/usr/bin/calc");
  ASSERT_TRUE(files.SaveAllSettings(saved));

  SettingsBlock& loaded = NewBlock();
  files.LoadAllSettings(loaded);

  SettingsBlock& expected = NewBlock();
  // Starts from what was saved, then puts in what a load gives for the fields that do not come
  // back. A missing key loads as -1 in the plain number fields and shows as 255 in these.
  expected = saved;
  for (ProfileRecord& e : expected.profiles) {
    for (int level = 0; level < 5; ++level) e.dpiIndicator[level] = 255;  // read under another key
    e.CpiLevel_X[5] = e.CpiLevel_Y[5] = 0;                                // no keys: the reset value stays
    e.dpiStepFlag[5] = e.dpiIndicator[5] = 0;
  }
  EXPECT_EQ(FirstDifference(loaded, expected), "none");
  EXPECT_EQ(loaded.profiles[2].ScrollWheelFlag, 1);
  EXPECT_EQ(loaded.profiles[2].ScrollWheelSpeed, 3);
  // The exact list also proves that a save leaves no temporary file among the profiles.
  EXPECT_EQ(EntriesBesideLocks(dir / "app/config"),
            (std::vector<std::string>{"Default0.gmp", "Default1.gmp", "Default2.gmp", "Default3.gmp", "Default4.gmp"}));
}

TEST_F(ProfileFilesTest, MissingKeysAndDamagedButtonEntriesLoadSafely) {
  sys::IniFile file = sys::IniFile::Parse("");
  ButtonRecord longMacro = NewButton(0);
  longMacro.type = brennic::kFunctionMacro;
  // More events than a record can hold. The entry itself is well formed, so the button is kept and
  // its count is cut to 40; taken as it is, 100 would lead readers past the end of the events.
  longMacro.eventCount = 100;
  file.SetStruct("Setting", "MacroKeyInfo0", {reinterpret_cast<const std::uint8_t*>(&longMacro), sizeof longMacro});
  std::string hex = file.GetString("Setting", "MacroKeyInfo0", "");
  // Each damaged copy breaks one thing: a last digit that no longer fits the rest, a text that is
  // too short, and a text of the right length without a single hex digit.
  std::string badSum = hex;
  badSum.back() = badSum.back() == '0' ? '1' : '0';
  file.SetString("Setting", "MacroKeyInfo1", badSum);
  file.SetString("Setting", "MacroKeyInfo2", hex.substr(0, 400));  // truncated
  file.SetString("Setting", "MacroKeyInfo3", std::string(hex.size(), 'Z'));
  // MacroKeyInfo4..14 and every other key are missing.

  auto profile = std::make_unique<ProfileRecord>();
  // A pattern that is neither zero nor a default makes it visible which fields the load writes and
  // which it leaves alone.
  std::memset(profile.get(), 0x5A, sizeof *profile);  // whatever was there before
  brennic::LoadProfile(file, *profile);

  EXPECT_EQ(profile->buttons[0].eventCount, 40);
  EXPECT_EQ(profile->buttons[0].type, brennic::kFunctionMacro);
  // Damaged and missing entries alike fall back to the default of their own button, not to that of
  // button 0.
  for (int j = 1; j < kButtonCount; ++j) {
    SCOPED_TRACE(j);
    EXPECT_TRUE(SameBytes(profile->buttons[j], NewButton(j)));
  }
  EXPECT_EQ(brennic::FieldText(profile->ProFileName), "");
  EXPECT_EQ(brennic::FieldText(profile->GameFile), "");
  EXPECT_EQ(profile->TiltSpeed, -1);
  EXPECT_EQ(profile->CpiLevel_Y[4], -1);
  EXPECT_EQ(profile->dpiStepFlag[0], 255);
  EXPECT_EQ(profile->ProfileSwitchIndictor, 255);
  EXPECT_EQ(profile->CpiLevel_Y[5], 0x5A5A5A5A);  // no key: untouched
}

TEST_F(ProfileFilesTest, MalformedProfileFilesGiveDefaults) {
  std::string junk(64 * 1024, '\0');
  // A fixed formula, so the junk has the same bytes in each run and a failure can be repeated.
  for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) >> 3);
  struct Case {
    std::string text;
    int tiltSpeed;
  };
  // The junk has no usable key, so the number loads as -1. A hundred thousand nines stop at
  // INT32_MAX instead of wrapping, and the overlong name is cut. The file over the limit is not
  // parsed at all, which gives the 3 of a new profile. Keys ahead of the first section do not
  // belong to [Setting] and count as missing.
  const Case cases[] = {
      {junk, -1},
      {"[Setting]\nTiltSpeed=" + std::string(100'000, '9') + "x\nProFileName=" + std::string(100'000, 'n') + "\n",
       INT32_MAX},
      {"[Setting]\nTiltSpeed=" + std::string(10 << 20, '9') + "\n", 3},  // over the size limit: a new profile
      {"TiltSpeed=7\nProFileName=orphan\n[Other]\n", -1},
  };
  std::filesystem::create_directories(dir / "app/config");
  for (const Case& c : cases) {
    WriteAll(files.ProfilePath(2), c.text);
    SettingsBlock& block = NewBlock();
    files.LoadAllSettings(block);
    const ProfileRecord& p = block.profiles[2];
    EXPECT_EQ(p.TiltSpeed, c.tiltSpeed);
    EXPECT_LE(brennic::FieldText(p.ProFileName).size(), 249u);
    EXPECT_NE(brennic::FieldText(p.ProFileName), "orphan");
    for (int j = 0; j < kButtonCount; ++j) EXPECT_TRUE(SameBytes(p.buttons[j], NewButton(j)));
  }
}

TEST_F(ProfileFilesTest, ASaveFailingPartWayLeavesEveryFileAsItWas) {
  SettingsBlock& block = NewBlock();
  files.LoadAllSettings(block);
  ASSERT_TRUE(files.SaveAllSettings(block));
  // Another program's structure makes config.ini large enough to fail as well.
  ASSERT_TRUE(sys::WriteProfileString(files.ConfigPath(), "OSDSetting", "config", std::string(698, 'A')));
  // Taken after a save that succeeded, so there is a complete earlier state to compare with.
  std::vector<std::string> before;
  for (int i = 0; i < kProfileCount; ++i) before.push_back(ReadAll(files.ProfilePath(i)));
  const std::string configBefore = ReadAll(files.ConfigPath());

  // Both config.ini and the profiles get new values; without them, a file that was wrongly
  // rewritten could look the same as before.
  block.mouseType = 9;
  for (ProfileRecord& p : block.profiles) p.TiltSpeed = 8;
  {
    // With at most 512 bytes to a file, the 698 characters added above are alone enough to make
    // config.ini fail. The block ends the limit before the files are read and compared.
    testing_files::FileSizeLimit limit(512);
    EXPECT_FALSE(files.SaveAllSettings(block));
  }
  EXPECT_EQ(ReadAll(files.ConfigPath()), configBefore);
  for (int i = 0; i < kProfileCount; ++i) EXPECT_EQ(ReadAll(files.ProfilePath(i)), before[i]);
  // A failed save must also remove what it had begun: no temporary file may stay in either folder.
  EXPECT_EQ(EntriesBesideLocks(dir / "app"), (std::vector<std::string>{"config", "config.ini"}));
  EXPECT_EQ(EntriesBesideLocks(dir / "app/config").size(), 5u);
}

TEST_F(ProfileFilesTest, SingleKeyWritesKeepTheRestOfConfigIni) {
  std::filesystem::create_directories(dir / "app");
  WriteAll(files.ConfigPath(), "[Setting]\r\nCurrentProfile=1\r\n[OSDSetting]\r\nconfig=00\r\n");
  ASSERT_TRUE(files.WriteCurrentProfile(3));
  ASSERT_TRUE(files.WriteDevice(1));
  ASSERT_TRUE(files.WriteFWVersion(258));
  // A key that exists is replaced where it stands. New keys go to the end of their section, ahead
  // of the next header and in the order they were written, and the CR LF line ends are kept.
  EXPECT_EQ(ReadAll(files.ConfigPath()),
            "[Setting]\r\nCurrentProfile=3\r\nDevice=1\r\nFWVersion=258\r\n"
            "[OSDSetting]\r\nconfig=00\r\n");
}

TEST_F(ProfileFilesTest, FullSavesOnOneThreadKeepTheKeysAnotherThreadWrites) {
  SettingsBlock& block = NewBlock();
  files.LoadAllSettings(block);
  ASSERT_TRUE(files.SaveAllSettings(block));
  // The window's thread writes single keys (Device, MacroOSD, ...) while the device-job
  // thread saves everything; here each single write is a key of its own, so a lost one shows.
  constexpr int kWrites = 100;
  // Written by this thread and read by the other, hence atomic. The block needs no such care,
  // because this thread leaves it alone while the saver runs.
  std::atomic<bool> done{false};
  std::thread saver([&] {
    while (!done) (void)files.SaveAllSettings(block);
  });
  for (int i = 0; i < kWrites; ++i) {
    // EXPECT and not ASSERT: leaving the test here would destroy a thread that was not joined, and
    // that ends the whole process.
    EXPECT_TRUE(sys::WriteProfileInt(files.ConfigPath(), "MacroOSD", "Probe" + std::to_string(i), i));
  }
  // Must come before the join, since the saver loops until it sees this.
  done = true;
  saver.join();
  const sys::IniFile config = sys::IniFile::Load(files.ConfigPath());
  int lost = 0;
  // A missing key reads as -1, which equals no i, so a dropped key counts as lost just as a wrong
  // value does. A save that wrote back an older copy of config.ini would show up here.
  for (int i = 0; i < kWrites; ++i) lost += config.GetInt("MacroOSD", "Probe" + std::to_string(i), -1) != i;
  EXPECT_EQ(lost, 0);
}

// (key, value) of each "key=value" line of a section's text, in file order.
std::vector<std::pair<std::string, std::string>> KeyLines(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack its line end.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t eq = line.find('=');
    if (line.empty() || line[0] == ';' || line[0] == '[' || eq == std::string::npos) continue;
    // Splits at the first '=', so a value may contain more of them. Section names are dropped: the
    // callers compare keys and values only.
    lines.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return lines;
}

TEST(ProfileFileFormat, ANewProfileIsWrittenWithTheDocumentedKeysInTheirOrder) {
  const auto expected = KeyLines(ReadAll(std::string(BRENNIC_SETTINGS_DATA) + "/NewProfile0.gmp"));
  // 82 lines in all. This stops the test when the data file is missing or incomplete, instead of
  // comparing against a shorter list.
  ASSERT_EQ(expected.size(), 2u + 16 + 10 + 13 + 10 + 1 + 15 + 15);
  auto profile = std::make_unique<ProfileRecord>();
  brennic::NewProfile(*profile, 0);
  sys::IniFile file = sys::IniFile::Parse("");
  brennic::StoreProfile(*profile, file);
  const auto written = KeyLines(file.Text());
  // The loop uses one index for both lists, so unequal lengths must end the test here.
  ASSERT_EQ(written.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(written[i].first, expected[i].first);
    // A "*" in the data file leaves the value open; the key and its place are still checked.
    if (expected[i].second != "*") {
      EXPECT_EQ(written[i].second, expected[i].second);
    }
  }
}

TEST_F(ProfileFilesTest, AnUnusableCurrentProfileBecomesTheFirst) {
  struct Case {
    const char* text;  // nullptr: no key
    int expected;
  };
  const Case cases[] = {{nullptr, 0}, {"-1", 0}, {"5", 0}, {"junk", 0}, {"4", 4}};
  // A value that differs from the default 500 marks the profile that received the registry's
  // settings.
  Store(kMouseKeyPath, "DoubleClickSpeed", "640");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "missing");
    // Each case starts without the folder; otherwise the key of the case before would still be in
    // config.ini.
    std::filesystem::remove_all(dir / "app");
    if (c.text) {
      std::filesystem::create_directories(dir / "app");
      ASSERT_TRUE(sys::WriteProfileString(files.ConfigPath(), "Setting", "CurrentProfile", c.text));
    }
    SettingsBlock& block = NewBlock();
    files.LoadAllSettings(block);
    EXPECT_EQ(block.currentProfile, c.expected);
    for (int i = 0; i < kProfileCount; ++i) {  // the registry went into that profile only
      EXPECT_EQ(block.profiles[i].DbleClickSpeed, i == c.expected ? 640 : 500);
    }
  }
}

// A new profile's file, changed in one value per case: every value out of its field's range,
// or not a whole number, or with a NUL in it, is named with its line; the edges of the
// ranges pass.
TEST(ProfileFileChecks, AValueOutOfItsFieldsRangeIsNamedWithItsLine) {
  auto profile = std::make_unique<ProfileRecord>();
  brennic::NewProfile(*profile, 0);
  sys::IniFile stored = sys::IniFile::Parse("");
  brennic::StoreProfile(*profile, stored);
  const std::string base = stored.Text();
  // The unchanged text has to pass first, so that a problem reported below comes from the one
  // value that was changed.
  EXPECT_THAT(brennic::CheckProfileFile(stored), ::testing::IsEmpty());

  struct Case {
    std::string key;
    // May hold a NUL; such rows give the length explicitly, as the text would otherwise end there.
    std::string value;  // the key's line is removed for std::nullopt
    std::optional<std::string> problem;  // after "line N: "; none: the file passes
  };
  // The first value is 2^32 + 1: cut to 32 bits it would be 1 and pass, so the range has to be
  // checked before narrowing. In the same way "2 junk" must not pass as 2.
  const Case cases[] = {
      {"PollingRate", "4294967297", "PollingRate=4294967297 is not 0..3"},
      {"PollingRate", "4", "PollingRate=4 is not 0..3"},
      {"PollingRate", "3", std::nullopt},
      {"PollingRate", "2 junk", "PollingRate=2 junk is not 0..3"},
      {"PollingRate", std::string("1\0", 2), "PollingRate=1\\x00 holds a NUL"},
      {"CpiLevel_X0", "99999999999", "CpiLevel_X0=99999999999 is not 1..41"},
      {"CpiLevel_X3", "-7", "CpiLevel_X3=-7 is not 1..41"},
      {"CpiLevel_X4", "41", std::nullopt},
      {"CpiLevel_Y0", "-7", std::nullopt},  // kept, never sent
      {"MouseSpeed", "0", "MouseSpeed=0 is not 1..20"},
      {"Acceleration", "20", "Acceleration=20 is not 0..19"},
      {"LightIntensity", "4", "LightIntensity=4 is not 0..3"},
      {"CpiStep", "6", "CpiStep=6 is not 0..5"},
      {"DbleClickSpeed", "5001", "DbleClickSpeed=5001 is not 0..5000"},
      {"ScrollWheelSpeed", "-1", "ScrollWheelSpeed=-1 is not 0 or more"},
      {"OTGSpeed", "256", "OTGSpeed=256 is not 0..255"},
      {"dpiStepFlag0", "-1", "dpiStepFlag0=-1 is not 0..255"},
      {"dpiIndicator0", "255", std::nullopt},
      {"HDDKeyboard", "2147483648", "HDDKeyboard=2147483648 is not a 32-bit number"},
      {"HDDKeyboard", "-2147483648", std::nullopt},
      {"ProFileName", std::string("a\0b", 3), "ProFileName=a\\x00b holds a NUL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + "=" + c.value);
    // The line end in front makes the whole key match, and the + 1 steps over it to the start of
    // the line. A key that is not in the base would give npos + 1 = 0 and overwrite the first
    // line, so rows must name keys that a new profile stores.
    const std::size_t at = base.find("\n" + c.key + "=") + 1;
    const std::size_t end = base.find('\n', at);
    const std::string text = base.substr(0, at) + c.key + "=" + c.value + base.substr(end);
    const std::string line = std::to_string(std::count(base.begin(), base.begin() + at, '\n') + 1);
    const std::vector<std::string> problems = brennic::CheckProfileFile(sys::IniFile::Parse(text));
    if (c.problem) {
      // The whole list is compared, so one wrong value must give one message and no others.
      EXPECT_EQ(problems, std::vector<std::string>{"line " + line + ": " + *c.problem});
    } else {
      EXPECT_THAT(problems, ::testing::IsEmpty());
    }
  }
  // A missing key counts as what the load gives it.
  std::string missing = base;
  // The + 1 takes the line end along, so no blank line stays behind.
  missing.erase(missing.find("PollingRate="), missing.find('\n', missing.find("PollingRate=")) - missing.find("PollingRate=") + 1);
  // With no line to point at, the message names the value the load would use: -1, which is outside
  // 0..3.
  EXPECT_EQ(brennic::CheckProfileFile(sys::IniFile::Parse(missing)),
            std::vector<std::string>{"PollingRate is missing (it would be -1; 0..3)"});

  EXPECT_EQ(brennic::CheckConfigFile(sys::IniFile::Parse("[Setting]\nDevice=1\nCurrentProfile=77\n")),
            std::vector<std::string>{"line 3: CurrentProfile=77 is not 0..4"});
  // Here a missing CurrentProfile is no problem, unlike a missing key in a profile file.
  EXPECT_THAT(brennic::CheckConfigFile(sys::IniFile::Parse("[Setting]\nDevice=1\n")), ::testing::IsEmpty());
}

}  // namespace
