// The monitor's settings as lines of words: what each line sets in the block (every byte and
// change flag compared with the block the line should give), what is refused and with which
// allowed values, the key and macro vocabularies, and lines and settings files read back.

#include "brennic/settings/SettingLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>

#include "brennic/settings/KeyCodeNames.h"
#include "brennic/settings/SettingsText.h"

namespace brennic {
namespace {

using ::testing::HasSubstr;

// Checks the two directions between text and the settings block: words are parsed into changes,
// the changes are applied to a fresh block, and a block is turned back into lines that must parse
// to the same settings. The tests that apply changes start from NewBlock, and most compare whole
// blocks with memcmp, so a stray write or an extra change flag fails just as a missing one does.
// Profile, button and level numbers in lines count from 1, while the arrays count from 0. Refusals
// are recognised by a fragment of the error text. The last tests go through whole settings files
// and the diff between two sets of lines.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Five new profiles, profile 1 current: what a monitor without files starts from.
std::unique_ptr<SettingsBlock> NewBlock() {
  auto block = std::make_unique<SettingsBlock>();
  ResetSettings(*block);
  // Tests below depend on what a new profile holds: rate 2 and function 8 on button 4 of profile 1
  // serve as settings that change nothing. If those defaults move, the rows that expect no flag
  // have to move with them.
  for (int p = 0; p < kProfileCount; ++p) NewProfile(block->profiles[p], p);
  block->currentProfile = 0;
  return block;
}

// The offset of the first byte where two blocks differ, for a readable failure.
std::string FirstDifference(const SettingsBlock& a, const SettingsBlock& b) {
  // Reading as unsigned char covers flags and padding as well as the named fields, the same bytes
  // memcmp looks at. The result is streamed into a check's message, which is evaluated only when
  // the check fails, so a passing test never runs this scan.
  const auto* x = reinterpret_cast<const unsigned char*>(&a);
  const auto* y = reinterpret_cast<const unsigned char*>(&b);
  for (std::size_t i = 0; i < sizeof a; ++i) {
    if (x[i] != y[i]) return "offset " + std::to_string(i);
  }
  return "none";
}

TEST(SettingLines, EachLineSetsItsFieldsAndExactlyTheFlagsOfWhatChanged) {
  struct Case {
    std::string line;
    std::function<void(SettingsBlock&)> expect;  // the new block's fields and flags
  };
  // The rows also fix which flag belongs to which setting: button and macro lines raise
  // buttonChanged, otg-speed raises reportChanged, profile raises currentProfileChanged, and the
  // other settings written to the mouse raise performanceChanged of their profile.
  const Case cases[] = {
      {"button 3 5 key Ctrl+Shift+D",
       [](SettingsBlock& b) {
         ButtonRecord& r = b.profiles[2].buttons[4];
         r.type = 5;
         r.events[0] = {0x07, kKeyCtrl | kKeyShift, 0};  // D, and the monitor's modifier bits
         r.eventCount = 1;
         // buttonChanged is one flat array with 15 entries per profile, so profile 3, button 5 is
         // 2 * 15 + 4 = 34. The row for profile 5, button 1 lands on entry 60 the same way.
         b.buttonChanged[2 * 15 + 4] = 1;
       }},
      {"button 1 1 key F5", [](SettingsBlock& b) {
         b.profiles[0].buttons[0].type = 5;
         b.profiles[0].buttons[0].events[0] = {0x3E, 0, 0};
         b.profiles[0].buttons[0].eventCount = 1;
         b.buttonChanged[0] = 1;
       }},
      {"button 1 2 key alt+tab", [](SettingsBlock& b) {
         b.profiles[0].buttons[1].type = 5;
         // Names are read without regard to case: alt+tab gives the Alt bit and the code of Tab,
         // just as the capitalised names do in the first row.
         b.profiles[0].buttons[1].events[0] = {0x2B, kKeyAlt, 0};
         b.profiles[0].buttons[1].eventCount = 1;
         b.buttonChanged[1] = 1;
       }},
      {"button 2 3 program /usr/bin/gimp", [](SettingsBlock& b) {
         b.profiles[1].buttons[2].type = 17;
         SetFieldText(b.profiles[1].buttons[2].program, "/usr/bin/gimp");
         b.buttonChanged[15 + 2] = 1;
       }},
      {"button 1 1 undo", [](SettingsBlock& b) { b.profiles[0].buttons[0].type = 56, b.buttonChanged[0] = 1; }},
      {"button 1 12 save", [](SettingsBlock& b) { b.profiles[0].buttons[11].type = 60, b.buttonChanged[11] = 1; }},
      {"button 5 1 mouse 13", [](SettingsBlock& b) { b.profiles[4].buttons[0].type = 13, b.buttonChanged[60] = 1; }},
      {"button 1 1 back", [](SettingsBlock& b) { b.profiles[0].buttons[0].type = 8, b.buttonChanged[0] = 1; }},
      {"button 1 4 mouse 8", [](SettingsBlock&) {}},  // what button 4 of a new profile does already
      {"button 1 6 macro", [](SettingsBlock& b) { b.profiles[0].buttons[5].type = 16, b.buttonChanged[5] = 1; }},
      {"macro 1 6 Combo down:Ctrl tap:C wait:100 up:Ctrl repeat:3",
       [](SettingsBlock& b) {
         ButtonRecord& r = b.profiles[0].buttons[5];
         r.type = 16;
         SetMacroName(r, "Combo");
         r.repeatCount = 3;
         // Four events come from three key steps, because a tap is stored as a press followed by a
         // release. The wait and repeat words add no event of their own.
         r.eventCount = 4;
         r.events[0] = {0xE0, 1, 0};
         r.events[1] = {0x06, 1, 0};
         // A wait is kept in the event before it, so wait:100 becomes the third value of C's
         // release. The second value tells press (1) from release (2).
         r.events[2] = {0x06, 2, 100};
         r.events[3] = {0xE0, 2, 0};
         b.buttonChanged[5] = 1;
       }},
      {"macro 2 9 Click tap:mouse-left wait:7000 tap:mouse-back",
       [](SettingsBlock& b) {
         ButtonRecord& r = b.profiles[1].buttons[8];
         r.type = 16;
         SetMacroName(r, "Click");
         // Without a repeat word the count is 1, not 0.
         r.repeatCount = 1;
         r.eventCount = 4;
         r.events[0] = {240, 1, 0};
         // Mouse buttons in macros are stored like keys, with codes from 240 up. The 7000 sits on
         // the release of the left button, since tap:mouse-left ends with it.
         r.events[1] = {240, 2, 7000};
         r.events[2] = {244, 1, 0};
         r.events[3] = {244, 2, 0};
         b.buttonChanged[15 + 8] = 1;
       }},
      {"cpi 2 3 16", [](SettingsBlock& b) { b.profiles[1].CpiLevel_X[2] = 16, b.performanceChanged[1] = 1; }},
      {"cpi-on 1 5 on", [](SettingsBlock& b) { b.profiles[0].dpiStepFlag[4] = 1, b.performanceChanged[0] = 1; }},
      {"cpi-current 1 6", [](SettingsBlock& b) { b.profiles[0].CpiStep = 5, b.performanceChanged[0] = 1; }},
      {"indicator 4 2 7", [](SettingsBlock& b) { b.profiles[3].dpiIndicator[1] = 7, b.performanceChanged[3] = 1; }},
      {"indication-type 1 3", [](SettingsBlock& b) { b.profiles[0].DpiIndicationType = 3, b.performanceChanged[0] = 1; }},
      {"sensitivity 1 12 8", [](SettingsBlock& b) {
         b.profiles[0].Sensitivity_X = 12;
         b.profiles[0].Sensitivity_Y = 8;
         b.performanceChanged[0] = 1;
       }},
      {"rate 4 0", [](SettingsBlock& b) { b.profiles[3].PollingRate = 0, b.performanceChanged[3] = 1; }},
      {"rate 1 2", [](SettingsBlock&) {}},  // a new profile's rate: nothing changes, no flag
      {"light 1 off", [](SettingsBlock& b) { b.profiles[0].LightIntensity = 3, b.performanceChanged[0] = 1; }},
      {"breath 1 0", [](SettingsBlock& b) { b.profiles[0].BreathSpeed = 0, b.performanceChanged[0] = 1; }},
      {"color 1 5", [](SettingsBlock& b) {
         // Choosing a colour also switches the colour on: the line gives one number, yet two
         // fields must change. Leaving the flag out here would make the comparison fail.
         b.profiles[0].ColorFlag = 1;
         b.profiles[0].ColorOptions1 = 5;
         b.performanceChanged[0] = 1;
       }},
      {"color1-type 1 2", [](SettingsBlock& b) { b.profiles[0].Color1Type = 2, b.performanceChanged[0] = 1; }},
      {"color2-type 1 0", [](SettingsBlock& b) { b.profiles[0].Color2Type = 0, b.performanceChanged[0] = 1; }},
      {"button-config 1 1", [](SettingsBlock& b) { b.profiles[0].BtnConfiguration = 1, b.performanceChanged[0] = 1; }},
      {"swap 2 on", [](SettingsBlock& b) { b.profiles[1].Orientation = 1, b.performanceChanged[1] = 1; }},
      {"otg-speed 3 20", [](SettingsBlock& b) { b.profiles[2].OTGSpeed = 20, b.reportChanged[2] = 1; }},
      {"profile 4", [](SettingsBlock& b) { b.currentProfile = 3, b.currentProfileChanged = 1; }},
      // What only the monitor keeps changes no flag: the mouse is not written for it.
      {"name 1 Work", [](SettingsBlock& b) { SetFieldText(b.profiles[0].ProFileName, "Work"); }},
      {"game 2 /opt/game/bin/game.x86_64",
       [](SettingsBlock& b) { SetFieldText(b.profiles[1].GameFile, "/opt/game/bin/game.x86_64"); }},
      {"pointer-speed 1 15", [](SettingsBlock& b) { b.profiles[0].MouseSpeed = 15; }},
      {"acceleration 1 12", [](SettingsBlock& b) { b.profiles[0].AccelerationFlag = 1, b.profiles[0].Acceleration = 12; }},
      {"double-click 5 350", [](SettingsBlock& b) { b.profiles[4].DbleClickSpeed = 350; }},
      {"wheel 1 page", [](SettingsBlock& b) { b.profiles[0].ScrollWheelFlag = 1; }},
      {"wheel 1 7", [](SettingsBlock& b) { b.profiles[0].ScrollWheelSpeed = 7; }},
      {"tilt 1 6", [](SettingsBlock& b) { b.profiles[0].TiltSpeed = 6; }},
      {"media 1 3", [](SettingsBlock& b) { b.profiles[0].MediaOption = 3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto parsed = ParseSetWords(Words(c.line));
    // The parse must stop the test on failure, because the value is dereferenced a few lines
    // further down.
    ASSERT_TRUE(parsed) << parsed.error;
    auto block = NewBlock();
    // The expected block is a second new block edited by hand, without the code under test, so
    // fields and flags that the row does not mention are required to keep their starting values.
    auto expected = NewBlock();
    c.expect(*expected);
    // An empty optional means that the changes were applied; a refusal comes back as a message
    // instead.
    ASSERT_EQ(ApplySettingChanges(*block, *parsed.value), std::nullopt);
    EXPECT_EQ(std::memcmp(block.get(), expected.get(), sizeof *block), 0) << FirstDifference(*block, *expected);
    // The line reads back as itself (set in a block, written as a block's line).
    const std::vector<SettingLine> lines = LinesOfChanges(*parsed.value);
    // One input line holds one setting, so it must give exactly one line back. The size is
    // asserted before lines[0] is used.
    ASSERT_EQ(lines.size(), 1u);
    const auto again = ParseSetWords(lines[0].words);
    ASSERT_TRUE(again) << lines[0].Text() << ": " << again.error;
    // A fresh block is needed here: the first one already holds the setting, so applying the line
    // to it again would pass even if the line did nothing.
    auto block2 = NewBlock();
    ASSERT_EQ(ApplySettingChanges(*block2, *again.value), std::nullopt);
    EXPECT_EQ(std::memcmp(block2.get(), expected.get(), sizeof *block), 0) << lines[0].Text();
  }
}

TEST(SettingLines, FlagsAlreadySetStaySet) {
  auto block = NewBlock();
  block->buttonChanged[7] = 1;  // the tool's change, not yet written
  // This changes a different kind of setting from the flag raised above, so the apply step has to
  // add its own flag to those present rather than rebuild the whole set from this change.
  const auto parsed = ParseSetWords(Words("cpi 1 1 6"));
  ASSERT_TRUE(parsed);
  ASSERT_EQ(ApplySettingChanges(*block, *parsed.value), std::nullopt);
  EXPECT_EQ(block->buttonChanged[7], 1u);
  EXPECT_EQ(block->performanceChanged[0], 1u);
}

TEST(SettingLines, BadInputIsRefusedWithWhatIsAllowedAndChangesNothing) {
  struct Case {
    std::string words;
    // A fragment of the message is enough. The longer fragments pin the allowed range and the
    // offending word together, since both are what the user needs to correct the line.
    std::string says;
  };
  const Case cases[] = {
      {"button 1 16 left", "BUTTON is 1..15, not '16'"},
      {"button 0 1 left", "PROFILE is 1..5, not '0'"},
      {"button 1 1", "button takes PROFILE BUTTON FUNCTION"},
      {"button 1 1 key Ctrl+Hyper", "unknown key combination 'Ctrl+Hyper'"},
      {"button 1 1 key A+B", "unknown key combination"},  // one key
      {"button 1 1 key F13", "unknown key combination"},  // the monitor types no F13
      {"button 1 1 mouse 5", "write it as key COMBINATION"},
      {"button 1 1 mouse 54", "write it as copy"},
      {"button 1 1 mouse 256", "mouse takes the number of a function of the mouse, 0..255"},
      {"button 1 1 launch", "unknown function 'launch' (key COMBINATION, macro, program PATH, mouse N, cut, copy"},
      {"button 1 1 program", "program takes one path"},
      {"macro 1 1 M down:A", "the macro leaves A down: add up:A"},
      {"macro 1 1 M up:A", "A is not down"},
      {"macro 1 1 M wait:100 tap:A", "a wait comes after a step"},
      {"macro 1 1 M tap:A wait:30 tap:B", "in steps of 50, 0..57350"},
      {"macro 1 1 M tap:A wait:57400 tap:B", "in steps of 50, 0..57350"},
      {"macro 1 1 M tap:A wait:100", "a wait after the last step is not kept by the mouse"},
      {"macro 1 1 M tap:A repeat:0", "repeat takes 1..255"},
      {"macro 1 1 M tap:Hyper", "unknown key 'Hyper'"},
      {"macro 1 1 M", "a macro needs a step"},
      {"macro 1 1 M press:A", "a step is one of down:KEY, up:KEY, tap:KEY, wait:MS, repeat:N"},
      {"macro 1 1 " + std::string(22, 'n') + " tap:A", "a macro's name holds at most 21 bytes, not 22"},
      {"macro 1 1 M " + [] {
         std::string taps;
         // Each tap is two events, so 21 taps make 42 and pass the limit of 40, whereas 20 taps
         // would fit exactly.
         for (int i = 0; i < 21; ++i) taps += " tap:A";
         return taps;
       }(),
       "a macro holds at most 40 events"},
      {"macro 1 1 M " + [] {
         std::string taps;
         // Twelve pauses of 6400 ms exceed the limit of 10 long ones. Each is a multiple of 50 and
         // above 6350, and the events number 12 * 2 + 2 = 26, so neither the step rule nor the
         // event limit can be what refuses the macro.
         for (int i = 0; i < 12; ++i) taps += " tap:A wait:6400";
         // The closing tap keeps the last wait from being the final step, which would be refused
         // for a different reason.
         return taps + " tap:B";
       }(),
       "a macro holds at most 10 pauses longer than 6350 ms"},
      {"cpi 1 6 10", "LEVEL is 1..5, not '6'"},
      {"cpi 1 1 42", "N is 1..41, not '42'"},
      {"cpi-on 1 1 yes", "on or off, not 'yes'"},
      {"cpi-current 1 7", "LEVEL is 1..6, not '7'"},
      {"sensitivity 1 0 10", "X is 1..20, not '0'"},
      {"rate 1 4", "N is 0..3, not '4'"},
      {"light 1 dim", "N is 0..2 or off, not 'dim'"},
      {"color 1 255", "N is 0..254 or off"},
      {"pointer-speed 1 21", "N is 1..20"},
      {"acceleration 1 20", "N is 0..19 or off"},
      {"double-click 1 -1", "N is 0..5000"},
      {"wheel 1 -3", "N is 0 or more or page"},
      {"tilt 1 101", "N is 0..100"},
      {"media 1 4", "N is 0..3"},
      {"profile 6", "profile takes 1..5, not '6'"},
      {"name 1 " + std::string(250, 'x'), "a profile's name holds at most 249 bytes, not 250"},
      {"game 1 " + std::string(502, 'x'), "a game file's path holds at most 501 bytes, not 502"},
      {"frob 1 2", "unknown setting 'frob' (profile, name, game, cpi"},
      {"rate 1 1 rate 1 9", "N is 0..3, not '9'"},  // the second of two refuses both
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const auto parsed = ParseSetWords(Words(c.words));
    EXPECT_FALSE(parsed);
    // The error is read although no value exists: a failed parse carries its message in the
    // result.
    EXPECT_THAT(parsed.error, HasSubstr(c.says));
  }
  // A change a window builds itself goes through the same checks, and a refused one leaves the
  // block as it was.
  auto block = NewBlock();
  // A snapshot is kept because the same block is offered to both bad lists; it must match after
  // each, so the second round also starts from an unchanged block.
  const auto before = std::make_unique<SettingsBlock>(*block);
  SettingChange rate;
  rate.setting = Setting::kRate;
  // Rates run from 0 to 3. The parser would stop 9 in a line, but here the number reaches
  // ApplySettingChanges directly.
  rate.number = 9;
  SettingChange game;
  game.setting = Setting::kGame;
  // A control character inside a path is refused. The letter z ends the hexadecimal escape; a
  // letter from a to f after \x01 would be taken as part of the number.
  game.text = std::string("a\x01z");
  SettingChange cpi;
  cpi.setting = Setting::kCpi;
  cpi.number = 10;
  for (const SettingChange& bad : {rate, game}) {
    // The good change comes first on purpose. Code that checked and applied one change at a time
    // would have handled cpi before meeting the bad one, so the list has to be accepted or refused
    // as a whole.
    const SettingChange changes[] = {cpi, bad};
    EXPECT_NE(ApplySettingChanges(*block, changes), std::nullopt);
    EXPECT_EQ(std::memcmp(block.get(), before.get(), sizeof *block), 0);
  }
}

TEST(SettingLines, KeyNamesAreThoseOfBothMiceWithModifiersMouseButtonsAndCodes) {
  struct Case {
    std::string name;
    KeyUse use;
    // Empty means that the name is refused for that use. The use matters because the vocabularies
    // differ: a key function rejects mouse-left, while a macro step accepts mouse buttons and bare
    // modifiers such as Ctrl.
    std::optional<std::uint8_t> code;
  };
  const Case cases[] = {
      {"A", KeyUse::kKeyFunction, 0x04},          {"enter", KeyUse::kKeyFunction, 0x28},
      {"Prior", KeyUse::kKeyFunction, 0x4B},      {"F12", KeyUse::kKeyFunction, 0x45},
      {"Ctrl", KeyUse::kMacroStep, 0xE0},         {"RShift", KeyUse::kMacroStep, 0xE5},
      {"0x33", KeyUse::kKeyFunction, 0x33},       {"mouse-forward", KeyUse::kMacroStep, 243},
      {"mouse-left", KeyUse::kKeyFunction, {}},   // a button's key is a key
      {"F13", KeyUse::kKeyFunction, {}},          // no key the monitor types
      {"0x32", KeyUse::kKeyFunction, {}},         {"0xF5", KeyUse::kMacroStep, {}},
      {"51", KeyUse::kKeyFunction, {}},           // numbers are hexadecimal, with 0x
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCodeOfName(c.name, c.use), c.code) << c.name;
  // Written back by name where the name reads back as the code, else by number.
  const std::pair<std::uint8_t, const char*> names[] = {
      {0x04, "A"}, {0x2C, "Space"}, {0xE4, "RCtrl"}, {242, "mouse-middle"}, {0x59, "0x59"}, {0x33, "0x33"}};
  // The code is widened to int for the message, since a std::uint8_t would be printed as a
  // character.
  for (const auto& [code, name] : names) EXPECT_EQ(KeyCodeName(code), name) << int(code);
}

TEST(SettingLines, ARecordsFunctionIsWrittenAsWordsThatReadBackAsIt) {
  struct Case {
    std::uint8_t type, modifiers, key;
    std::string text;
  };
  const Case cases[] = {
      {5, kKeyCtrl | kKeyShift, 0x07, "key Ctrl+Shift+D"},
      {5, kKeyWin, 0x08, "key Win+E"},
      {5, kKeyNoModifiers | kKeyCtrl, 0x06, "key C"},  // bit 0: the monitor presses no modifier
      {5, kKeyCtrl, 0x00, "key Ctrl"},
      {5, 0, 0xE1, "key 0xE1"},                       // Shift as the key, not as a modifier
      {5, kKeyAlt, 0x59, "key Alt+0x59"},             // the keypad's 1, named as the row's
      {55, 0, 0, "paste"},
      {7, 0, 0, "forward"},
      {0, 0, 0, "off"},
      {21, 0, 0, "mouse 21"},
  };
  for (const Case& c : cases) {
    // Zeroing the record matters for the rows with other types, such as paste and forward, which
    // have no use for the key and modifier values.
    ButtonRecord r{};
    r.type = c.type;
    // In a key function the second value of the event holds modifier bits. In a macro the same
    // place holds 1 for press or 2 for release, so its meaning depends on the record's type.
    r.events[0] = {c.key, c.modifiers, 0};
    EXPECT_EQ(ButtonFunctionText(r), c.text);
    const auto back = ParseButtonFunction(ButtonFunctionWords(r));
    ASSERT_TRUE(back) << c.text << ": " << back.error;
    ButtonRecord again{};
    SetButtonFunction(again, *back.value);
    // Text is compared rather than bytes because some records have several forms. With the
    // no-modifiers bit set, Ctrl and C are written as "key C", and those words cannot restore the
    // Ctrl bit.
    EXPECT_EQ(ButtonFunctionText(again), c.text);
  }
}

TEST(SettingLines, EveryLineOfABlockReadsBackAsTheBlock) {
  auto block = NewBlock();
  // Many settings may stand in one list of words without separators; the parser has to find where
  // each ends, including a macro whose number of steps is open.
  const auto changes = ParseSetWords(
      Words("profile 3 name 2 Racing game 2 /usr/games/racer button 2 7 key Ctrl+Alt+Delete "
            "macro 2 4 Burst repeat:5 down:Space wait:250 up:Space tap:mouse-right button 4 15 program /usr/bin/gimp "
            "cpi 5 5 41 cpi-on 5 2 off cpi-current 5 4 light 3 off color 3 7 acceleration 2 off wheel 2 page "
            "swap 1 on otg-speed 1 30 sensitivity 4 20 1"));
  ASSERT_TRUE(changes) << changes.error;
  ASSERT_EQ(ApplySettingChanges(*block, *changes.value), std::nullopt);
  // The name is set directly because Words splits at blanks and knows no quotes. Its quotation
  // marks, backslash and hash sign exercise the quoting that the file text needs to bring it back
  // unchanged.
  SetFieldText(block->profiles[1].ProFileName, "Two words \"quoted\" \\ and #");

  const std::string text = FormatSettingsText(SettingLinesOf(*block));
  const auto parsed = ParseSettingsText(text);
  ASSERT_TRUE(parsed) << parsed.error << "\n" << text;
  // The lines are applied to new profiles, not to a copy of the block, so a setting that the text
  // lost would show up as its default value.
  auto again = NewBlock();
  ASSERT_EQ(ApplySettingChanges(*again, *parsed.value), std::nullopt);
  // The same settings; only what the lines cannot hold (the flags) may differ.
  std::memcpy(again->buttonChanged, block->buttonChanged, sizeof block->buttonChanged);
  std::memcpy(again->performanceChanged, block->performanceChanged, sizeof block->performanceChanged);
  std::memcpy(again->reportChanged, block->reportChanged, sizeof block->reportChanged);
  again->currentProfileChanged = block->currentProfileChanged;
  EXPECT_EQ(std::memcmp(again.get(), block.get(), sizeof *block), 0) << FirstDifference(*again, *block) << "\n" << text;
  // This compares the lines themselves: the changes read from the file, turned into lines again,
  // must be worded as the block's own lines are.
  EXPECT_EQ(DiffSettingLines(SettingLinesOf(*block), LinesOfChanges(*parsed.value)), "");
}

TEST(SettingsText, FilesAreReadLineByLineAndRefusedWholeNamingTheLine) {
  // The sample mixes a header, a blank line, an indented comment, an empty quoted text and both
  // kinds of line ending.
  const auto ok = ParseSettingsText(std::string(kSettingsFileHeader) +
                                    "\n\n  # a comment\nname 1 \"My mouse\"\ngame 1 \"\"\r\nrate 1 1\n");
  ASSERT_TRUE(ok) << ok.error;
  // Three settings remain, so the header, the blank line and the comment produce no change.
  ASSERT_EQ(ok.value->size(), 3u);
  EXPECT_EQ((*ok.value)[0].text, "My mouse");
  // An empty quoted text is a value, not a missing word. The carriage return after the quotes
  // belongs to the line ending and must not end up in the path.
  EXPECT_EQ((*ok.value)[1].text, "");

  struct Case {
    std::string text;
    std::string says;
  };
  // Unlike a list of words, a file takes one setting per line, so a second setting after a
  // complete one is refused. A good first line does not save the file: the errors in second lines
  // still leave no result.
  const Case cases[] = {
      {"rate 1 1\nrate 1 7\n", "line 2: rate takes PROFILE N: N is 0..3, not '7'"},
      {"rate 1 1 cpi 1 1 4\n", "line 1: 'cpi' follows a whole setting"},
      {"name 1 \"open\n", "line 1: a quote is not closed"},
      {"name 1 \"a\"b\n", "line 1: a blank must follow a closing quote"},
      {"rate 1 1\n\xFF\xFE\n", "line 2: not text"},
      {"# nothing\n", "no settings in the file"},
      {"colour 1 2\n", "line 1: unknown setting 'colour'"},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseSettingsText(c.text);
    EXPECT_FALSE(parsed) << c.text;
    EXPECT_THAT(parsed.error, HasSubstr(c.says)) << c.text;
  }
}

TEST(SettingsText, DiffPrintsOnlyTheSettingsThatDiffer) {
  auto a = NewBlock();
  auto b = NewBlock();
  b->profiles[1].PollingRate = 1;
  b->profiles[0].buttons[3].type = kFunctionMacro;  // becomes a macro: the same key, other words
  // Press and release of the same key with no pause are written as the single step tap:A, so two
  // events give one step in the expected text. The name was never set and appears as a pair of
  // quotes.
  b->profiles[0].buttons[3].eventCount = 2;
  b->profiles[0].buttons[3].events[0] = {4, 1, 0};
  b->profiles[0].buttons[3].events[1] = {4, 2, 0};
  // Lines starting with a minus come from the first argument and those with a plus from the
  // second. Button 4 is matched by its place although one side says button and the other macro, so
  // its two lines stand together.
  EXPECT_EQ(DiffSettingLines(SettingLinesOf(*a), SettingLinesOf(*b)),
            "- button 1 4 back\n+ macro 1 4 \"\" tap:A\n- rate 2 2\n+ rate 2 1\n");
  EXPECT_EQ(DiffSettingLines(SettingLinesOf(*a), SettingLinesOf(*a)), "");
}

}  // namespace
}  // namespace brennic
