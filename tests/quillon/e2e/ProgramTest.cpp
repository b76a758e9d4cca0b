// quillon as a program: command line, scripts, screenshots, and the overview's road of one
// change from a click to the words on the simulated devices.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "BuildVersion.h"
#include "platform/gdi/ImageCodec.h"
#include "platform/pointer/PointerSettings.h"
#include "platform/sys/RegistryStore.h"
#include "quillon/ctl/SimFirmware.h"
#include "quillon/device/ParameterImage.h"
#include "sim/StateFile.h"
#include "tests/platform/sys/FileTestSupport.h"
#include "tests/platform/sys/ProgramRun.h"

namespace {

using Result = test_support::ProgramResult;

// DISPLAY for the run: kept from the test's environment, removed, or set to a value.
struct Display {
  // An empty `{}` means kKeep, so runs that don't care about the display can leave it out. The
  // value counts only with kSet. The cases below fill the two members by position, so their order
  // matters.
  enum { kKeep, kUnset, kSet } how = kKeep;
  std::string value;
};

// Runs the program with its environment changed in the callback. QUILLON_PROGRAM comes from the
// build, so the test drives the real executable and sees only its exit status, its two output
// streams and the files it leaves.
Result RunQuillon(const std::vector<std::string>& args, const std::string& configHome, const Display& display) {
  return test_support::RunProgramCaptured(QUILLON_PROGRAM, args, [&] {
    // The desktop settings of the run stay in the test's own folder.
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    // With kKeep neither of these two lines applies, and the run sees the DISPLAY the test itself
    // was started with.
    if (display.how == Display::kUnset) ::unsetenv("DISPLAY");
    if (display.how == Display::kSet) ::setenv("DISPLAY", display.value.c_str(), 1);
  });
}

// googletest makes a new fixture object for each test, so each starts with its own folder, no
// device file, no stored desktop settings and the script count at 0. Files pass between the test
// and the program by their paths in this folder.
class ProgramTest : public ::testing::Test {
protected:
  std::string Path(const std::string& name) { return (dir_ / name).string(); }
  // Returns the whole option, not just the path. The count gives each script its own name, because
  // a table of cases may write several before the first run, as the bad script lines below do. The
  // temporary stream closes at the end of its statement, so the text is on disk before the program
  // starts.
  std::string Script(const std::string& text) {
    const std::string file = Path("script" + std::to_string(++scripts_) + ".txt");
    std::ofstream(file) << text;
    return "--script=" + file;
  }
  Result Run(std::vector<std::string> args, const Display& display = {}) {
    return RunQuillon(args, Path("config"), display);
  }
  // Reads the device file the program left, so it is of use only after a run that was given
  // `--simulate=` with this same path. A file that does not load marks the test as failed but does
  // not stop it: the caller goes on with an empty state, since ASSERT cannot be used in a function
  // that returns a value.
  sim::TxRxState Devices() {
    std::string error;
    auto state = sim::LoadTxRxState(Path("devices.state"), device::SimulatedFirmware().defaults, &error);
    EXPECT_TRUE(state) << error;
    return state.value_or(sim::TxRxState{});
  }
  testing_files::TempDir dir_;
  int scripts_ = 0;
};

TEST_F(ProgramTest, RoadOfOneChangeFromAScript) {
  // Positions are pixels in the window and waits are milliseconds, so a moved control or a slower
  // write needs changes here. The wait after Apply must outlast the write and the pause, or Enter
  // comes before there is a message to answer.
  const Result r = Run({"--simulate=" + Path("devices.state"), "--headless",
                        Script("wait 3500\n"      // both devices found and read
                               "click 555 437\n"  // "前进"
                               "move 550 621\n"   // "办公功能键"
                               "click 670 647\n"  // "复制"
                               "click 636 682\n"  // "应用"
                               "wait 6000\n"      // the write, the pause, then the message
                               "screenshot " +
                               Path("after.png") +
                               "\n"
                               "key Enter\n"  // "成功写入设备!" answered
                               "wait 300\n"
                               "quit\n")});
  // Stops here on a failed run, since the words of a run that broke off would only add misleading
  // failures.
  ASSERT_EQ(r.status, 0) << r.err;
  const sim::TxRxState devices = Devices();
  // A function's 32-bit code fills two words, high half first: copy is 0x02010600, so word 20
  // holds 0x0201 and word 21 holds 0x0600.
  EXPECT_EQ(devices.tx.words[20], 0x0201);
  EXPECT_EQ(devices.tx.words[21], 0x0600);
  // The validity marker. Without it the new words would not count as stored settings.
  EXPECT_EQ(devices.tx.words[10], 0x5A3C);
  // One commit ends the write and one is Apply's own. A new report rate would turn the first into
  // a full commit, as the next test shows.
  EXPECT_EQ(devices.tx.plainCommits, 2);
  // The script changes no text, yet Apply leaves the receiver's marker too.
  EXPECT_EQ(devices.rx.words[31], 0x5A4D);
  EXPECT_TRUE(std::filesystem::exists(Path("after.png")));
}

TEST_F(ProgramTest, OneApplyCarriesTheSensitivityPageToTheMouseAndTheStringsToTheReceiver) {
  // Nothing is applied between the pages, so the edits of one page must survive the switch to the
  // next. Profile 2 is chosen first because the slider changes the profile selected at that
  // moment. The click on a text field has to come before its type line, which goes to the field in
  // focus.
  const Result r = Run({"--simulate=" + Path("devices.state"), "--headless",
                        Script("wait 4000\n"
                               "click 551 612\n"  // "配置文件2"
                               "click 670 250\n"  // "灵敏度设置"
                               "click 401 400\n"  // level 2's slider at its sixth step, 2000
                               "click 709 393\n"  // "1000HZ"
                               "click 550 250\n"  // "高级设置"
                               "click 509 338\n"  // the product string
                               "type Quillon Mouse\n"
                               "click 502 444\n"  // the web address
                               "type www.example.com\n"
                               "click 636 682\n"  // "应用"
                               "wait 7000\n"
                               "key Enter\n"
                               "wait 300\n"
                               "quit\n")});
  ASSERT_EQ(r.status, 0) << r.err;
  const sim::TxRxState devices = Devices();
  // Profile 2's levels 500, 2000 (was 1000), 1500, 2000; level 2 current; all four on.
  const auto block = device::EncodeDpiBlock(device::DpiBlock{{1, 5, 4, 5}, 1, 4});
  // The block counts from 0 in the list 250, 500, 1000, 1250, 1500, 2000, 2500, 3000: index 1 is
  // 500, 4 is 1500 and 5 is 2000. The current level is counted from 0 as well, so 1 means level 2,
  // while the last 4 is the number of levels switched on.
  EXPECT_EQ((std::array{devices.tx.words[53], devices.tx.words[54], devices.tx.words[55], devices.tx.words[56]}),
            block);
  EXPECT_EQ(devices.tx.words[9], 0x01FE);
  EXPECT_EQ(devices.tx.fullCommits, 1);  // a new report rate: the write ends with the full commit
  device::Image rx{};
  device::BuildRxImage(rx, "Quillon Mouse", "www.example.com");
  // Covers both texts along with the words behind them, so leftovers after a short text would
  // show. The marker in word 31 is checked apart, because the tests set it themselves after
  // building an image.
  for (int w = 32; w <= 63; ++w) EXPECT_EQ(devices.rx.words[static_cast<size_t>(w)], rx[static_cast<size_t>(w)]) << w;
  EXPECT_EQ(devices.rx.words[31], 0x5A4D);
}

TEST_F(ProgramTest, AConfirmedFactoryResetRestoresBothDevicesAndThePointerSettings) {
  sim::TxRxState start = sim::DefaultTxRxState(device::SimulatedFirmware().defaults);
  // A filler in every word makes any word the reset fails to restore stand out. The marker goes in
  // afterwards, so that the mouse starts out with settings that count as valid.
  start.tx.words.fill(0x7777);
  start.tx.words[10] = 0x5A3C;
  device::Image rx{};
  device::BuildRxImage(rx, "Old name", "old.example.com");
  std::copy_n(rx.begin(), 64, start.rx.words.begin());
  // Must follow the copy, which covers word 31 too.
  start.rx.words[31] = 0x5A4D;
  std::ofstream(Path("devices.state")) << sim::FormatTxRxState(start);
  // The same folder that Run hands to the program as XDG_CONFIG_HOME, so the test and the program
  // share one store.
  sys::RegistryStore store(sys::RegistryStore::PathFor(Path("config"), "", sys::RegistryStore::kUserFolder));
  // The starting values differ from the ones expected after the reset (20 becomes 8, 300 becomes
  // 480, -1 becomes 3, 9 becomes 5), so a value left alone cannot pass.
  const sys::RegistryStore::NamedValue mouse[] = {{pointer::kSensitivityValue, "20"}, {pointer::kDoubleClickValue, "300"}};
  const sys::RegistryStore::NamedValue desktop[] = {{pointer::kWheelLinesValue, "-1"}, {pointer::kWheelCharsValue, "9"}};
  ASSERT_TRUE(store.WriteValues(sys::RegistryRoot::kCurrentUser, pointer::kMouseKey, mouse));
  ASSERT_TRUE(store.WriteValues(sys::RegistryRoot::kCurrentUser, pointer::kDesktopKey, desktop));

  const Result r = Run({"--simulate=" + Path("devices.state"), "--headless",
                        Script("wait 4000\n"
                               "click 550 250\n"  // "高级设置"
                               "click 390 510\n"  // "恢复出厂设置"
                               "wait 300\n"
                               "screenshot " +
                               Path("warning.png") +
                               "\n"
                               "click 591 480\n"  // the warning's "确定"
                               "wait 8000\n"
                               "quit\n")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(Path("warning.png")));
  const sim::TxRxState devices = Devices();
  const device::Image& tx = device::DefaultTxImage();
  // Word 10 is left out because it holds the marker, which is checked on its own below.
  for (int w = 9; w <= 62; ++w) {
    if (w != 10) EXPECT_EQ(devices.tx.words[static_cast<size_t>(w)], tx[static_cast<size_t>(w)]) << w;
  }
  EXPECT_EQ(devices.tx.words[10], 0x5A3C);
  // Empty texts leave zeros throughout, so no letter of the old name or address may remain.
  for (int w = 32; w <= 63; ++w) EXPECT_EQ(devices.rx.words[static_cast<size_t>(w)], 0) << w;
  EXPECT_EQ(devices.rx.words[31], 0x5A4D);
  // A missing value reads as "(none)", which fails with a clear text instead of stopping the test.
  auto value = [&](std::string_view key, std::string_view name) {
    return store.ReadValue(sys::RegistryRoot::kCurrentUser, key, name).value_or("(none)");
  };
  EXPECT_EQ(value(pointer::kMouseKey, pointer::kSensitivityValue), "8");
  // This value was not stored beforehand, so it can only come from the reset.
  EXPECT_EQ(value(pointer::kMouseKey, pointer::kAccelerationLevelValue), "0");
  EXPECT_EQ(value(pointer::kMouseKey, pointer::kDoubleClickValue), "480");
  EXPECT_EQ(value(pointer::kDesktopKey, pointer::kWheelLinesValue), "3");
  EXPECT_EQ(value(pointer::kDesktopKey, pointer::kWheelCharsValue), "5");
}

TEST_F(ProgramTest, AScreenshotAfterAGivenTime) {
  const Result r = Run({"--simulate", "--headless", "--screenshot=" + Path("shot.png"), "--exit-after=300"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The path is the only thing printed, so a calling script can use the output as it is.
  EXPECT_EQ(r.out, Path("shot.png") + "\n");
  auto bytes = gdi::ReadFileBytes(Path("shot.png"));
  ASSERT_TRUE(bytes);
  auto png = gdi::DecodePng(*bytes);
  ASSERT_TRUE(png);
  // The size is asserted first because the pixels read below must lie inside the picture.
  ASSERT_EQ(png->surface->Width(), 1000);
  ASSERT_EQ(png->surface->Height(), 750);
  // The top byte of a pixel is its opacity: 0 in the corner the window's shape leaves out, 0xFF in
  // the middle.
  EXPECT_EQ(png->surface->At(2, 2) >> 24, 0u);  // outside the shape
  EXPECT_EQ(png->surface->At(500, 400) >> 24, 0xFFu);
}

TEST_F(ProgramTest, HelpNamesTheBackendARunWouldUse) {
  const Result r = Run({"--help", "--headless"});
  EXPECT_EQ(r.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(r.out.rfind("usage: quillon", 0), 0u);
  EXPECT_NE(r.out.find("\nbackend: headless\n"), std::string::npos);
}

// A run meant to show a window never goes on invisibly: without a display it ends at once,
// saying which display it could not open; only --headless runs without one.
TEST_F(ProgramTest, WithoutADisplayOnlyAHeadlessRunGoesOn) {
  const std::string shot = "--screenshot=" + Path("shot.png");
  struct Case {
    Display display;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      // --exit-after: a run that went on invisibly would end too, and fail here.
      {{Display::kSet, ":4242"}, {"--simulate", "--exit-after=2000"}, 1, "quillon: cannot open display \":4242\"\n"},
      {{Display::kUnset}, {"--simulate", "--exit-after=2000"}, 1, "quillon: cannot open display \"\"\n"},
      {{Display::kSet, ":4242"}, {"--simulate", "--headless", shot, "--exit-after=300"}, 0, ""},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args, c.display);
    EXPECT_EQ(r.status, c.status) << c.display.value << "\n" << r.err;
    // Compared whole, so the headless run must also stay silent on the error stream.
    EXPECT_EQ(r.err, c.err);
  }
  // Help succeeds even where a run could not open its window, and reports the display problem in
  // its backend line.
  const Result help = Run({"--help"}, {Display::kSet, ":4242"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("\nbackend: none, cannot open display \":4242\"\n"), std::string::npos) << help.out;
}

// The window's language: the session's, unless --lang says otherwise; English also where the
// session's locale is not generated. The trace names the catalog and a text as it gives it.
TEST_F(ProgramTest, TheSessionOrTheLangOptionChoosesTheCatalog) {
  struct Case {
    const char* language;  // LANGUAGE
    const char* lang;      // LANG
    const char* option;
    const char* asked;  // the language the catalog is opened for; null: none is
  };
  // The texts in the code are Chinese and the catalog turns them into English, so zh, C and de_DE
  // open none. xx_YY stands for a locale that is not generated: there LANGUAGE still decides, and
  // en_GB is asked for.
  const Case cases[] = {
      {"", "en_US.UTF-8", nullptr, "en_US"},   {"", "en_US.UTF-8", "--lang=zh", nullptr},
      {"", "C.UTF-8", nullptr, nullptr},       {"", "C.UTF-8", "--lang=en", "en"},
      {"", "zh_CN.UTF-8", nullptr, nullptr},   {"en_GB", "xx_YY.UTF-8", nullptr, "en_GB"},
      {"", "de_DE.UTF-8", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--simulate", "--headless", "--exit-after=100"};
    if (c.option) args.push_back(c.option);
    // Called directly because RunQuillon cannot set the language variables. DISPLAY needs no care,
    // as these runs are headless.
    const Result r = test_support::RunProgramCaptured(QUILLON_PROGRAM, args, [&] {
      ::setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
      ::setenv("QUILLON_TRACE", "1", 1);
      ::setenv("LANGUAGE", c.language, 1);
      ::setenv("LANG", c.lang, 1);
    });
    const std::string shown = std::string(c.lang) + " " + (c.option ? c.option : "");
    ASSERT_EQ(r.status, 0) << shown << "\n" << r.err;
    const std::size_t at = r.err.find("texts in ");
    if (!c.asked) {
      EXPECT_EQ(at, std::string::npos) << shown << "\n" << r.err;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << shown << "\n" << r.err;
    // Cuts the trace from "texts in " to the end of its line. Without a line break the count is
    // simply larger than what is left, and substr takes the rest.
    const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
    // The folder is en whichever English was asked for: en_US, en_GB and plain en share one
    // catalog.
    EXPECT_EQ(line, std::string("texts in ") + c.asked + " from " + QUILLON_BUILD_LOCALE +
                        "/en/LC_MESSAGES/quillon.mo (\"确定\" reads \"OK\")")
        << shown;
  }
}

// quillonctl keeps its English names and prints the window's captions in the session's language.
TEST_F(ProgramTest, QuillonctlCaptionsFollowTheSession) {
  struct Case {
    const char* lang;
    const char* code;
    const char* caption;
  };
  const Case cases[] = {
      {"en_US.UTF-8", "0x02010600", "Copy\n"}, {"en_US.UTF-8", "0", "Off\n"},
      {"zh_CN.UTF-8", "0x02010600", "复制\n"}, {"C.UTF-8", "0x02010600", "复制\n"},
  };
  for (const Case& c : cases) {
    // decode only turns a code into its caption, so the run needs no simulated devices. A code may
    // be written in hexadecimal or, like 0, as a plain number.
    const Result r = test_support::RunProgramCaptured(QUILLONCTL_PROGRAM, {"decode", c.code},
                                                      [&] { ::setenv("LANG", c.lang, 1); });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.caption) << c.lang << " " << c.code;
  }
}

TEST_F(ProgramTest, VersionNeedsNothingElse) {
  // Without a display, --headless or --simulate, the version must be printed before the program
  // looks for a window system or devices.
  const Result version = Run({"--version"}, {Display::kUnset});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("quillon ") + build_info::kVersion + "\n");
}

TEST_F(ProgramTest, BadCommandLinesAndScriptLinesFailWithTheirReason) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 2 goes with a command line or script that cannot be read or understood, status 1 with a
  // step that fails while the script runs, like the screenshot into a folder that does not exist.
  // Script lines count from 1.
  const std::vector<Case> cases = {
      {{"--headless", "--frobnicate"}, 2, "unknown argument: --frobnicate\nusage: quillon"},
      {{"--headless", "--screenshot=" + Path("x.png")}, 2, "--screenshot needs --exit-after"},
      {{"--headless", "--lang=fr"}, 2, "--lang takes zh or en: fr\nusage: quillon"},
      {{"--simulate", "--headless", Script("wait 10\nmove 1 2\nfly 3 4\n")}, 2, "line 3: unknown action 'fly'"},
      {{"--simulate", "--headless", Script("wait 10\nscreenshot /nonexistent/folder/x.png\nquit\n")},
       1,
       "script line 2: cannot write /nonexistent/folder/x.png"},
      {{"--simulate", "--headless", "--script=" + Path("missing.txt")}, 2, "cannot read the script"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
    // Searched for, not compared whole, because the usage text goes on after some of the messages.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
