// quillonctl's readable commands on the simulated devices: what show prints, the words a set
// leaves on the devices (those the window's tests expect after the same change), the values
// refused before anything is written, and settings files going out and back in.

#include "tests/quillon/device/CtlFixture.h"

#include "quillon/ctl/FunctionNames.h"
#include "quillon/ctl/SettingsCommands.h"
#include "quillon/settings/ButtonFunctions.h"
#include "tests/platform/sys/JsonSchemaCheck.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>

namespace device {
namespace {

using ::testing::HasSubstr;
using testing_ctl::CtlTest;
using Json = nlohmann::json;
namespace fs = std::filesystem;

struct Word {
  int address;
  std::uint16_t value;
};

class SettingsCtlTest : public CtlTest {
protected:
  Json ShowJson() {
    EXPECT_EQ(Run({"show", "--json"}), 0) << err.str();
    return Json::parse(out.str());
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The exported file with the line of `key` set to `value`.
  std::string ExportWith(const std::string& key, const std::string& value) {
    const std::string path = (dir / "settings.conf").string();
    EXPECT_EQ(Run({"export", path}), 0) << err.str();
    std::istringstream lines(Read(path));
    std::string text, line;
    int replaced = 0;
    while (std::getline(lines, line)) {
      if (line.rfind(key + ' ', 0) == 0) {
        line = key + ' ' + value;
        ++replaced;
      }
      text += line + '\n';
    }
    EXPECT_EQ(replaced, 1) << key;
    return Write("settings.conf", text);
  }
};

TEST_F(SettingsCtlTest, ShowPrintsWhatTheWindowShows) {
  Plan([](sim::TxRxState& s) {
    s.tx.words[10] = 0x5A3C;
    s.tx.words[20] = 0x0201;  // forward of profile 1: Ctrl+C
    s.tx.words[21] = 0x0600;
    s.tx.words[43] = 0x0203;  // forward of profile 2: Ctrl+Shift+F5, which no menu item writes
    s.tx.words[44] = 0x3E00;
    s.tx.words[45] = 0x0000;  // back of profile 2: off
    s.tx.words[46] = 0x0000;
    s.tx.words[56] = 0x0200 | (s.tx.words[56] & 0xFF);  // two levels on: a wrong check byte is not looked at
    s.tx.words[60] = 0x0007;                            // a light switch the window leaves as it was
    s.rx.words[31] = 0x5A4D;
    s.rx.words[32] = 0x0603;  // "AB"
    s.rx.words[33] = 0x4142;
    s.tx.profile = 2;
  });
  EXPECT_EQ(Run({"show"}), 0) << err.str();
  const std::string shown = out.str();
  for (const char* line : {"  report rate         500 Hz\n", "  breathing light     unknown\n",
                           "    button forward    copy  复制\n", "    button forward    Ctrl+Shift+F5  Ctrl+Shift+F5\n",
                           "    button back       off\n", "    dpi 2             1250  current\n",
                           "    dpi 3             1500  off\n", "  product string      AB\n",
                           "  web address         (none)\n", "current profile       2\n"}) {
    EXPECT_THAT(shown, HasSubstr(line));
  }
}

TEST_F(SettingsCtlTest, JsonOutputFollowsItsVersionedSchema) {
  std::ifstream file(SETTINGS_SCHEMA);
  ASSERT_TRUE(file) << SETTINGS_SCHEMA;
  const Json schema = Json::parse(file);
  // The version in the schema's id moves with the document's.
  EXPECT_EQ(schema["$id"], "quillonctl-settings-" + std::to_string(kSettingsJsonVersion));
  EXPECT_EQ(schema["properties"]["version"]["const"], kSettingsJsonVersion);

  const Json fresh = ShowJson();
  EXPECT_THAT(testing_json::Check(schema, fresh), ::testing::IsEmpty()) << fresh.dump(2);
  EXPECT_EQ(fresh["mouse"]["profiles"][0]["buttons"][4],
            Json({{"button", "forward"}, {"function", "sniper"}, {"caption", "瞄准键"}, {"code", "0x20000100"}}));
  // Absent devices, unknown light and the longest strings are in the schema too.
  Plan([](sim::TxRxState& s) { s.tx.present = false; });
  EXPECT_EQ(Run({"set", "product", std::string(30, 'p'), "web", std::string(28, 'w')}), 0) << err.str();
  Json receiverOnly = ShowJson();
  EXPECT_TRUE(receiverOnly["mouse"].is_null());
  EXPECT_EQ(receiverOnly["receiver"]["webAddress"], std::string(28, 'w'));
  EXPECT_THAT(testing_json::Check(schema, receiverOnly), ::testing::IsEmpty()) << receiverOnly.dump(2);

  // The check is not empty: each break of the document is found.
  const std::vector<std::pair<std::string, Json>> breaks = {
      {"/version", kSettingsJsonVersion - 1}, {"/mouse/reportRateHz", 250}, {"/mouse/profiles/0/buttons/0/code", "0x0100"},
      {"/mouse/profiles/1/dpi/0/on", "yes"}, {"/mouse/extra", 1}};
  for (const auto& [path, value] : breaks) {
    Json broken = fresh;
    broken[Json::json_pointer(path)] = value;
    EXPECT_FALSE(testing_json::Check(schema, broken).empty()) << path;
  }
  Json missing = fresh;
  missing.erase("receiver");
  EXPECT_FALSE(testing_json::Check(schema, missing).empty());
}

// The same changes made in the window leave these words (the window's tests and the image's
// worked examples); a set leaves them too, with the marker and the commits of an Apply.
TEST_F(SettingsCtlTest, SetLeavesTheWordsTheWindowLeaves) {
  struct Case {
    std::vector<std::string> args;
    std::vector<Word> tx;
    std::vector<Word> rx;
    int fullCommits;
    std::array<std::uint16_t, 4> startBlock1{0x1133, 0x5577, 0x01FE, 0x0404};
  };
  const Case cases[] = {
      {{"button", "1", "forward", "copy"}, {{20, 0x0201}, {21, 0x0600}, {10, 0x5A3C}}, {}, 0},
      {{"button", "2", "back", "mute"}, {{45, 0x0402}, {46, 0xE200}, {22, 0x0100}, {23, 0x0101}}, {}, 0},
      {{"button", "1", "left", "Ctrl+Shift+A"}, {{12, 0x0203}, {13, 0x0400}}, {}, 0},
      {{"button", "1", "left", "off"}, {{12, 0}, {13, 0}}, {}, 0},
      // Level 4 current, then level 2 off: level 1 alone is left, and current.
      {{"dpi-on", "1", "2", "off"}, {{30, 0x1133}, {31, 0x5577}, {32, 0x00FF}, {33, 0x0101}}, {}, 0,
       {0x1133, 0x5577, 0x03FC, 0x04FE}},
      {{"dpi-current", "1", "2"}, {{30, 0x1133}, {31, 0x5577}, {32, 0x01FE}, {33, 0x0404}}, {}, 0,
       {0x1133, 0x5577, 0x03FC, 0x04FE}},
      {{"dpi-on", "2", "3", "off", "set", "dpi-current", "2", "1"},
       {{53, 0x1122}, {54, 0x4455}, {55, 0x00FF}, {56, 0x0220}}, {}, 0},
      {{"rate", "1000"}, {{9, 0x01FE}}, {}, 1},
      {{"light", "off"}, {{58, 0}, {59, 0}, {60, 0x00FF}}, {}, 1},
      {{"product", "AB"}, {}, {{31, 0x5A4D}, {32, 0x0603}, {33, 0x4142}, {34, 0x0000}}, 0},
      {{"product", "ABC"}, {}, {{32, 0x0803}, {33, 0x4142}, {34, 0x4300}}, 0},
      {{"web", "abcde"}, {}, {{48, 0x08F7}, {49, 0x6162}, {50, 0x6364}, {51, 0x6500}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    fs::remove(state);
    Plan([&](sim::TxRxState& s) {
      std::copy_n(DefaultTxImage().begin(), 64, s.tx.words.begin());
      std::copy(c.startBlock1.begin(), c.startBlock1.end(), s.tx.words.begin() + 30);
      s.tx.words[10] = 0x5A3C;
    });
    const sim::TxRxState before = State();
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "set");
    ASSERT_EQ(Run(args), 0) << err.str();
    const sim::TxRxState after = State();
    for (const Word& w : c.tx) EXPECT_EQ(after.tx.words[w.address], w.value) << "tx word " << w.address;
    for (const Word& w : c.rx) EXPECT_EQ(after.rx.words[w.address], w.value) << "rx word " << w.address;
    // Only the device whose setting changed is written; a mouse write is one Apply.
    if (c.tx.empty()) {
      EXPECT_EQ(after.tx, before.tx);
    }
    if (c.rx.empty()) {
      EXPECT_EQ(after.rx, before.rx);
    }
    if (!c.tx.empty()) {  // the write's commit (full after a rate or light change), then Apply's plain one
      EXPECT_EQ(after.tx.fullCommits, c.fullCommits);
      EXPECT_EQ(after.tx.plainCommits, 2 - c.fullCommits);
    }
  }
}

TEST_F(SettingsCtlTest, SeveralSetsOnOneLineAreOneWrite) {
  ASSERT_EQ(Run({"set", "rate", "1000", "set", "button", "2", "left", "copy", "light", "off", "set", "web", "a.b"}), 0)
      << err.str();
  EXPECT_EQ(out.str(), "tx: written and verified\nrx: written and verified\n");
  const sim::TxRxState s = State();
  EXPECT_EQ(s.tx.fullCommits, 1);  // the reconfigure flag's commit, then Apply's plain one
  EXPECT_EQ(s.tx.plainCommits, 1);
  EXPECT_EQ(s.tx.words[9], 0x01FE);
  EXPECT_EQ(s.tx.words[35], 0x0201);
  EXPECT_EQ(s.tx.words[60], 0x00FF);
  EXPECT_EQ(s.rx.words[48], 0x06F9);
}

TEST_F(SettingsCtlTest, BadInputIsRefusedAndTheDevicesKeepTheirBytes) {
  struct Case {
    std::vector<std::string> args;
    std::string file;  // when set, written and named in place of FILE
    std::string message;
  };
  const std::string web29(29, 'w');
  const Case cases[] = {
      {{"frobnicate"}, "", "unknown command 'frobnicate'"},
      {{"set"}, "", "set needs a setting"},
      {{"set", "colour", "red"}, "", "unknown setting 'colour' (button, dpi,"},
      {{"set", "dpi", "0", "1", "500"}, "", "profile '0' is not 1 or 2"},
      {{"set", "dpi", "3", "1", "500"}, "", "profile '3' is not 1 or 2"},
      {{"set", "dpi", "1", "5", "500"}, "", "level '5' is not 1..4"},
      {{"set", "dpi", "1", "1", "4000"}, "", "DPI '4000' is none of 250, 500, 1000, 1250, 1500, 2000, 2500, 3000"},
      {{"set", "dpi", "1", "1"}, "", "dpi takes 3 value(s), not 2"},
      {{"set", "button", "1", "left", "frob"}, "", "unknown function 'frob'; functions: left, middle, right"},
      {{"set", "button", "1", "left", "Ctrl+Hyper"}, "", "unknown function 'Ctrl+Hyper'"},
      {{"set", "button", "1", "thumb", "left"}, "", "button 'thumb' is none of left, right"},
      {{"set", "rate", "250"}, "", "report rate '250' is none of 125, 500, 1000"},
      {{"set", "light", "dim"}, "", "light takes on or off"},
      {{"set", "web", web29}, "", "the web address takes at most 28 characters, not 29"},
      {{"set", "product", std::string(31, 'p')}, "", "the product string takes at most 30 characters, not 31"},
      {{"set", "product", "鼠标"}, "", "printable Latin-1 characters only"},
      {{"set", "product", "a\x1B[2Jb"}, "", "printable Latin-1 characters only"},
      {{"set", "web", "next\xC2\x85line"}, "", "printable Latin-1 characters only"},
      {{"set", "rate", "1000", "set", "dpi-on", "1", "1", "off"}, "", "profile 1 level 1 cannot be switched off"},
      {{"import", "FILE"}, "rate 1000\ndpi 1 2", "line 2: dpi takes 3 value(s), not 2"},
      {{"import", "FILE"}, std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), "line 1: not text"},
      {{"import", "FILE"}, "# mine\nrate 1000\n\ncolour blue\n", "line 4: unknown setting 'colour'"},
      {{"import", "FILE"}, "# nothing but a comment\n", "no settings in the file"},
      {{"import", (fs::temp_directory_path() / "no-such-settings.conf").string()}, "", "no such file"},
      {{"diff", "device", "FILE"}, "web " + web29 + "\n", "line 1: the web address takes at most 28"},
  };
  Plan([](sim::TxRxState&) {});
  const std::string before = Read(state);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
      if (arg == "FILE") arg = Write("bad.conf", c.file);
    }
    EXPECT_EQ(Run(args), 2);
    EXPECT_THAT(err.str(), HasSubstr("quillonctl: "));
    EXPECT_THAT(err.str(), HasSubstr(c.message));
    EXPECT_EQ(Read(state), before);
  }
}

// Export, one line changed, import: what show --json says differs in that field alone.
TEST_F(SettingsCtlTest, ImportChangesTheFieldOfTheChangedLineOnly) {
  struct Case {
    std::string key, value;
    std::set<std::string> changed;  // JSON pointers
  };
  const std::string button = "/mouse/profiles/0/buttons/4/";
  const Case cases[] = {
      {"rate", "1000", {"/mouse/reportRateHz"}},
      {"light", "off", {"/mouse/breathingLight"}},
      {"button 1 forward", "Alt+F4", {button + "function", button + "caption", button + "code"}},
      {"dpi 2 3", "2500", {"/mouse/profiles/1/dpi/2/dpi"}},
      {"dpi-on 1 4", "off", {"/mouse/profiles/0/dpi/3/on"}},
      {"dpi-current 2", "3", {"/mouse/profiles/1/dpi/1/current", "/mouse/profiles/1/dpi/2/current"}},
      {"product", "Gaming Mouse 2", {"/receiver/productString"}},
      {"web", "http://example.org/", {"/receiver/webAddress"}},
  };
  // Devices written before: the first write of a fresh one would also change what it holds.
  Plan([](sim::TxRxState& s) { s.tx.words[10] = 0x5A3C, s.rx.words[31] = 0x5A4D; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Json before = ShowJson();
    const std::string file = ExportWith(c.key, c.value);
    ASSERT_EQ(Run({"import", file}), 0) << err.str();
    std::set<std::string> changed;
    for (const Json& op : Json::diff(before, ShowJson())) changed.insert(op["path"].get<std::string>());
    EXPECT_EQ(changed, c.changed);
    // And the device now holds what the file says.
    EXPECT_EQ(Run({"diff", "device", file}), 0) << out.str();
  }
}

TEST_F(SettingsCtlTest, DiffPrintsOnlyWhatDiffers) {
  const std::string a = (dir / "a.conf").string();
  ASSERT_EQ(Run({"export", a}), 0) << err.str();
  EXPECT_THAT(Read(a), ::testing::StartsWith("# quillonctl settings, format 1\nrate 500\nlight on\n"));
  // Edited by hand: blanks, a comment, a combination for a menu function, a line moved.
  std::string text = Read(a);
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"rate 500\n", "# mine\n  rate   1000\n"}, {"button 2 back back\n", "button 2 back ctrl+c\n"},
           {"web \n", ""}, {"light on\n", "light on\nweb http://x.y\n"}}) {
    text.replace(text.find(from), from.size(), to);
  }
  const std::string b = Write("b.conf", text);
  struct Case {
    std::string left, right;
    int status;
    std::string printed;
  };
  const Case cases[] = {
      {a, a, 0, ""},
      {"device", a, 0, ""},
      {a, b, 1, "- rate 500\n+ rate 1000\n- button 2 back back\n+ button 2 back copy\n- web \n+ web http://x.y\n"},
      {b, "device", 1, "- rate 1000\n+ rate 500\n- web http://x.y\n+ web \n- button 2 back copy\n+ button 2 back back\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run({"diff", c.left, c.right}), c.status) << err.str();
    EXPECT_EQ(out.str(), c.printed);
  }
  // Lines one side alone has.
  EXPECT_EQ(DiffSettingLines({{"rate", "500"}, {"light", "on"}}, {{"rate", "500"}, {"web", "x"}}),
            "- light on\n+ web x\n");
  Plan([](sim::TxRxState& s) { s.tx.present = s.rx.present = false; });
  EXPECT_EQ(Run({"diff", "device", a}), 2);
  EXPECT_EQ(err.str(), "quillonctl: no mouse or receiver found\n");
}

// A write that ended before its marker leaves a device without valid settings: show then
// shows the factory settings, as the window does, and says that they are no settings the device
// holds; export, whose file would claim them, writes nothing.
TEST_F(SettingsCtlTest, ADeviceWithoutItsValidityMarkerIsSaidToHoldNoSettings) {
  const std::string noMarker = "  stored settings     none valid (no validity marker): these are the factory settings\n";
  const std::string file = (dir / "settings.conf").string();
  struct Case {
    const char* what;
    std::function<void(sim::TxRxState&)> change;
    const char* mouse;
    const char* receiver;
  };
  const Case cases[] = {
      {"never written", [](sim::TxRxState&) {}, "factory", "factory"},
      {"written", [](sim::TxRxState& s) { s.tx.words[10] = 0x5A3C, s.rx.words[31] = 0x5A4D; }, "valid", "valid"},
      {"mouse write killed", [](sim::TxRxState& s) { s.tx.words[20] = 0, s.tx.words[21] = 0; }, "incomplete", "factory"},
      {"receiver write killed", [](sim::TxRxState& s) { s.rx.words[32] = 0x0603; }, "factory", "incomplete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plan([&](sim::TxRxState& s) {
      s = sim::DefaultTxRxState(SimulatedFirmware().defaults);
      c.change(s);
    });
    const Json shown = ShowJson();
    EXPECT_EQ(shown["mouse"]["storedSettings"], c.mouse);
    EXPECT_EQ(shown["receiver"]["storedSettings"], c.receiver);
    ASSERT_EQ(Run({"show"}), 0) << err.str();
    for (auto [device, stored] : {std::pair{"mouse", c.mouse}, std::pair{"receiver", c.receiver}}) {
      const bool incomplete = std::string(stored) == "incomplete";
      EXPECT_EQ(out.str().find(std::string(device) + "\n" + noMarker) != std::string::npos, incomplete) << device;
    }
    fs::remove(file);
    const bool refused = std::string(c.mouse) == "incomplete" || std::string(c.receiver) == "incomplete";
    EXPECT_EQ(Run({"export", file}), refused ? 1 : 0) << err.str();
    EXPECT_EQ(fs::exists(file), !refused);
    if (refused) EXPECT_THAT(err.str(), HasSubstr("holds no valid settings"));
  }
}

// Only a raw image puts a control character into the receiver's texts; show prints it as its
// code, and export refuses to write it, since a line break in it would read back as a setting
// of its own (here one that switches the left button off).
TEST_F(SettingsCtlTest, AControlCharacterInATextIsShownAsItsCodeAndNeverExported) {
  Image rx{};
  BuildRxImage(rx, "x\nbutton 1 left off", "\x1b]0;owned\x07");
  rx[31] = 0x5A4D;
  const std::string image = (dir / kRxImageFileName).string();
  ASSERT_TRUE(WriteImageFile(image, rx));
  ASSERT_EQ(Run({"write", "rx", image}), 0) << err.str();

  ASSERT_EQ(Run({"show"}), 0) << err.str();
  EXPECT_THAT(out.str(), HasSubstr("  product string      x\\x0Abutton 1 left off\n"));
  EXPECT_THAT(out.str(), HasSubstr("  web address         \\x1B]0;owned\\x07\n"));
  EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
  EXPECT_EQ(ShowJson()["receiver"]["productString"], "x\nbutton 1 left off");  // JSON has its own escapes

  const std::string file = (dir / "settings.conf").string();
  EXPECT_EQ(Run({"export", file}), 1);
  EXPECT_THAT(err.str(), HasSubstr("'product' holds a control character (x\\x0Abutton 1 left off)"));
  EXPECT_FALSE(fs::exists(file));
  const std::string mine = Write("mine.conf", "product x\n");
  EXPECT_EQ(Run({"diff", mine, "device"}), 1);
  EXPECT_THAT(out.str(), HasSubstr("- product x\n+ product x\\x0Abutton 1 left off\n"));
  EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
}

TEST_F(SettingsCtlTest, EveryCommandAnswersHelpWithoutADevice) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"show", "--help"}, {"set", "-h"}, {"import", "--help"}, {"diff", "a", "--help"}}) {
    EXPECT_EQ(Run(args, false), 0) << args[0];
    EXPECT_THAT(out.str(), HasSubstr("  set SETTING..."));
    EXPECT_EQ(err.str(), "");
  }
}

TEST(FunctionWordsTest, EveryMenuFunctionAndCombinationReadsBackAsItsCode) {
  std::set<std::string> words;
  for (const settings::MenuFunction& f : settings::MenuFunctions()) {
    if (f.combination) continue;
    const std::string word = FunctionWord(f.code);
    EXPECT_TRUE(words.insert(word).second) << word << " names two functions";
    EXPECT_EQ(ParseFunctionWord(word), f.code) << word;
  }
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"Ctrl+Shift+A", 0x02030400},
      {"ctrl+c", 0x02010600},        // the menu's "copy"
      {"Alt+F4", 0x02043D00},        // the decoder's "关闭窗口", not the menu's Alt+Space+C
      {"Win+Prior", 0x02084B00},
      {"Ctrl", 0x02010000},          // the dialog takes modifiers alone
      {"Shift+Tab+Enter", 0x02022B28},
      {"Ctrl++", 0x02015700},        // the keypad's plus key
      {"0x04029201", 0x04029201},    // calculator: the decoder knows it, the menu does not
      {"0x00000000", 0},
      {"Ctrl+Ctrl+A", std::nullopt},
      {"A+Ctrl", std::nullopt},      // modifiers come first
      {"A+B+C", std::nullopt},       // two keys at most
      {"Shift+Semicolon", std::nullopt},
      {"0x01000102", std::nullopt},  // no caption: no function a button can hold
      {"", std::nullopt},
  };
  for (const auto& [word, code] : cases) EXPECT_EQ(ParseFunctionWord(word), code) << word;
  // Codes written back: by identifier, by combination, or by their number when the
  // combination's key names would read back as other keys (the keypad's digits).
  const std::pair<std::uint32_t, const char*> back[] = {
      {0x02043D00, "Alt+F4"}, {0x02030400, "Ctrl+Shift+A"}, {0x02005900, "0x02005900"}, {0x04029201, "0x04029201"}};
  for (const auto& [code, word] : back) EXPECT_EQ(FunctionWord(code), word);
}

}  // namespace
}  // namespace device
