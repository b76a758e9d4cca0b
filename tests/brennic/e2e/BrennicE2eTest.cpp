// The monitor as a user's session meets it: brennic started from a folder holding it and its two
// libraries, on a private X server with a window manager and a tray, the simulated mouse driven
// by hidlink-sim, and stand-ins for the configuration tool, the on-screen display and an
// ordinary program's window (brennic-e2e-peer).

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "brennic/common/MonitorMessages.h"
#include "brennic/ctl/BrennicCtl.h"
#include "brennic/device/MacroReport.h"
#include "brennic/core/OsdLink.h"
#include "brennic/settings/MacroSteps.h"
#include "brennic/settings/ProfileFiles.h"
#include "brennic/settings/SettingLines.h"
#include "tests/platform/sys/JsonSchemaCheck.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/NamedObject.h"
#include "platform/sys/RegistryStore.h"
#include "sim/FiveProfileMouse.h"
#include "tests/brennic/e2e/E2eSupport.h"
#include "tests/platform/dbus/BusTestSupport.h"
#include "tests/platform/sys/FileTestSupport.h"
#include "tests/platform/x11/XServer.h"

namespace {

using brennic_e2e::MonitorRun;
using brennic_e2e::PeerOutput;
using namespace std::chrono_literals;
using xtest::XServer;

constexpr int kVkA = 'A';

// An environment variable set for the programs a test starts, as it was again afterwards.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

// A macro on button 3 of profile 1: A pressed and held 3 s (repeating), then released.
void SeedMouse(sim::FiveProfileMouse& mouse) {
  brennic::ButtonRecord macro{};
  macro.type = brennic::kFunctionMacro;
  brennic::SetMacroName(macro, "Road");
  macro.repeatCount = 1;
  macro.eventCount = 2;
  macro.events[0] = {4, 1, 3000};
  macro.events[1] = {4, 2, 10};
  auto& s = mouse.State();
  s.buttons[0][wire::five::buttons::Triple(2)] = brennic::kFunctionMacro;
  s.macros[0][2] = brennic::EncodeMacro(macro, 0, 2);
}

// (down, virtual key, time in ns) of each key line.
struct KeyLine {
  bool down;
  int vk;
  long long ns;
};
std::vector<KeyLine> KeyLines(const std::string& text) {
  std::vector<KeyLine> out;
  std::istringstream in(text);
  std::string word, dir;
  int vk;
  long long ns;
  while (in >> word) {
    if (word == "key" && in >> dir >> vk >> ns) out.push_back({dir == "d", vk, ns});
  }
  return out;
}

class BrennicE2eTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!server_.Running()) GTEST_SKIP() << "Xvfb is not installed";
    for (const char* program : {"xdotool", "trayer", "openbox"}) {
      if (!XServer::Installed(program)) GTEST_SKIP() << program << " is not installed";
    }
    ASSERT_TRUE(run_.Prepare(SeedMouse));
    ASSERT_TRUE(server_.StartWindowManager());
    ASSERT_TRUE(server_.StartTray());
    run_.Attach(server_);
  }

  XServer server_;
  MonitorRun run_;
};

TEST_F(BrennicE2eTest, TheRoadOfOneEventAndTheOtherWaysThroughTheMonitor) {
  PeerOutput tool = run_.StartPeer("tool");
  PeerOutput target = run_.StartPeer("target");
  ASSERT_TRUE(run_.Activate("E2E Target"));
  ASSERT_TRUE(run_.StartMonitor({}));
  ASSERT_TRUE(tool.WaitFor("posted 1254 0 0", 40s)) << "no full read:\n" << tool.Text();
  ASSERT_TRUE(run_.WaitForIcon(true));

  // The road of one event: a press of the macro button plays the macro into the window with
  // the focus, writes MacroOSD and tells the display.
  ASSERT_EQ(run_.Sim({"press", "3"}), 0);
  ASSERT_TRUE(target.WaitFor("key d 65"));
  ASSERT_TRUE(XServer::WaitFor([&] { return run_.Ini("MacroOSD", "MacroName") == "Road"; }));
  EXPECT_EQ(run_.Ini("MacroOSD", "Number"), "2");
  EXPECT_TRUE(run_.Display().WaitFor("posted 1324 70 0"));
  // Held past 500 ms, the key repeats; a second press stops the macro and lets the key go.
  std::this_thread::sleep_for(800ms);
  ASSERT_EQ(run_.Sim({"release", "3"}), 0);
  ASSERT_EQ(run_.Sim({"press", "3"}), 0);
  std::this_thread::sleep_for(500ms);
  std::vector<KeyLine> keys = KeyLines(target.Text());
  ASSERT_GE(keys.size(), 4u);
  EXPECT_GT(std::count_if(keys.begin(), keys.end(), [](const KeyLine& k) { return k.down; }), 3);
  EXPECT_FALSE(keys.back().down) << "the macro's key is still held";
  const std::size_t afterStop = keys.size();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(KeyLines(target.Text()).size(), afterStop) << "keys after the stop";

  // A key-function button held for 1.5 s: one press, after 1 s a repeat every 100 ms.
  ASSERT_EQ(run_.Sim({"release", "3"}), 0);
  target.Clear();
  ASSERT_EQ(run_.Sim({"press", "5"}), 0);
  std::this_thread::sleep_for(1500ms);
  ASSERT_EQ(run_.Sim({"release", "5"}), 0);
  ASSERT_TRUE(XServer::WaitFor([&] {
    auto k = KeyLines(target.Text());
    return k.size() >= 2 && !k.back().down;
  }));
  keys = KeyLines(target.Text());
  std::vector<long long> downs;
  for (const KeyLine& k : keys) {
    EXPECT_EQ(k.vk, kVkA);
    if (k.down) downs.push_back(k.ns);
  }
  ASSERT_GE(downs.size(), 4u) << target.Text();
  if (downs.size() > 8) ADD_FAILURE() << target.Text();
  EXPECT_LE(downs.size(), 8u);
  EXPECT_NEAR((downs[1] - downs[0]) / 1e6, 1000, 150);
  for (std::size_t i = 2; i < downs.size(); ++i) EXPECT_NEAR((downs[i] - downs[i - 1]) / 1e6, 100, 60) << i;

  // The mouse switches to profile 3: config.ini, the pointer settings, the tool.
  tool.Clear();
  ASSERT_EQ(run_.Sim({"profile", "3"}), 0);
  ASSERT_TRUE(tool.WaitFor("posted 1257 0 0"));
  EXPECT_NE(tool.Text().find("posted 1255 0 0"), std::string::npos);
  EXPECT_EQ(run_.Ini("Setting", "CurrentProfile"), "2");
  EXPECT_EQ(run_.Ini("OSDData", "Message"), "Profile 3");
  EXPECT_TRUE(run_.Registry("Control Panel\\Mouse", "DoubleClickSpeed").has_value());

  // The tool changes a button in the shared block and asks for it to be applied.
  tool.Clear();
  ASSERT_TRUE(run_.Signal(tool, SIGUSR1));
  ASSERT_TRUE(tool.WaitFor("applied"));
  ASSERT_TRUE(tool.WaitFor("posted 1256 0 0", 30s));
  const sim::FiveProfileState mouse = run_.MouseState();
  const std::size_t triple = wire::five::buttons::Triple(5);
  EXPECT_EQ(mouse.buttons[0][triple], brennic::kFunctionKey);
  EXPECT_EQ(mouse.buttons[0][triple + 1], 2);
  EXPECT_EQ(mouse.buttons[0][triple + 2], 6);

  // Tilting over a program that knows nothing of the monitor scrolls it sideways.
  ASSERT_EQ(server_.Run({"xdotool", "mousemove", "550", "450"}), 0);
  target.Clear();
  ASSERT_EQ(run_.Sim({"event", "0x1000", "255"}), 0);
  ASSERT_TRUE(XServer::WaitFor([&] {
    const std::string t = target.Text();
    return std::count(t.begin(), t.end(), '\n') >= 3;
  })) << target.Text();
  EXPECT_EQ(target.Text().find("hwheel 1"), std::string::npos) << target.Text();
  EXPECT_NE(target.Text().find("hwheel -"), std::string::npos) << target.Text();

  // Shift+C held on button 6 of profile 1 when the mouse is pulled: both keys come up at once,
  // and nothing is typed after.
  ASSERT_EQ(run_.Sim({"profile", "1"}), 0);
  ASSERT_TRUE(XServer::WaitFor([&] { return run_.Ini("Setting", "CurrentProfile") == "0"; }));
  target.Clear();
  ASSERT_EQ(run_.Sim({"press", "6"}), 0);
  std::this_thread::sleep_for(1300ms);  // repeating by now
  ASSERT_EQ(run_.Sim({"unplug"}), 0);
  ASSERT_TRUE(run_.WaitForIcon(false));
  std::this_thread::sleep_for(1s);
  keys = KeyLines(target.Text());
  ASSERT_GE(keys.size(), 4u) << target.Text();
  std::map<int, bool> down;
  for (const KeyLine& k : keys) down[k.vk] = k.down;
  for (const auto& [vk, isDown] : down) EXPECT_FALSE(isDown) << "key " << vk << " left down\n" << target.Text();
  const std::size_t released = keys.size();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(KeyLines(target.Text()).size(), released) << "keys after the release:\n" << target.Text();
}

TEST_F(BrennicE2eTest, UnpluggingMidReadAbortsItAndPluggingBackShowsTheIconAfter8Seconds) {
  PeerOutput tool = run_.StartPeer("tool");
  ASSERT_TRUE(run_.StartMonitor({}));
  ASSERT_TRUE(run_.WaitForIcon(true));
  std::this_thread::sleep_for(2s);  // the first full read runs for several seconds
  ASSERT_EQ(run_.Sim({"unplug"}), 0);
  ASSERT_TRUE(run_.WaitForIcon(false));
  ASSERT_TRUE(tool.WaitFor("posted 16 0 0"));
  EXPECT_EQ(run_.Ini("Setting", "Device"), "0");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(tool.Text().find("posted 1254"), std::string::npos) << "the aborted read was stored";
  EXPECT_EQ(run_.MouseState().hostState, 0);

  const auto plugged = std::chrono::steady_clock::now();
  ASSERT_EQ(run_.Sim({"plug"}), 0);
  ASSERT_TRUE(run_.WaitForIcon(true, 15s));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - plugged).count();
  EXPECT_GE(seconds, 7.9);
  EXPECT_LE(seconds, 10.0);
  EXPECT_TRUE(XServer::WaitFor([&] { return run_.Ini("Setting", "Device") == "1"; }));
  ASSERT_TRUE(tool.WaitFor("posted 1254 0 0", 40s));
  EXPECT_EQ(run_.MouseState().hostState, 1);
}

TEST_F(BrennicE2eTest, ASecondMonitorWithTheFlagAsksTheFirstToOpenTheToolAndEnds) {
  ASSERT_TRUE(run_.StartMonitor({}));
  ASSERT_TRUE(run_.WaitForWindow(brennic::kMonitorWindowTitle));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(server_.Run({run_.Program(), "1"}), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_TRUE(XServer::WaitFor([&] { return run_.ToolOpenings() == 1; }));
  // Only one window of the monitor, only one icon.
  EXPECT_EQ(run_.CountWindows(brennic::kMonitorWindowTitle), 1);
}

TEST_F(BrennicE2eTest, AnEndSignalEndsTheMonitorWhilePeersKeepItsLockFileAndItsMutex) {
  PeerOutput tool = run_.StartPeer("tool");
  // A peer keeps config.ini.lock: start-up waits for it, and SIGTERM comes before the window.
  {
    const int lock = ::open((run_.Folder() / "app/config.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    ASSERT_TRUE(run_.StartMonitor({}));
    std::this_thread::sleep_for(15ms);
    EXPECT_TRUE(run_.EndMonitor(20s)) << "the end signal during start-up was lost";
    ::close(lock);
  }
  // A peer keeps the settings mutex while the tool asks for a reload.
  ASSERT_TRUE(run_.StartMonitor({}));
  ASSERT_TRUE(tool.WaitFor("posted 1254 0 0", 40s)) << "no full read:\n" << tool.Text();
  auto mutex = sys::NamedMutex::Create(brennic::kSettingsMutexName, nullptr, nullptr);
  ASSERT_TRUE(mutex);
  ASSERT_EQ(mutex->Wait(), sys::NamedMutex::WaitResult::kAcquired);
  ASSERT_TRUE(run_.Signal(tool, SIGUSR2));
  ASSERT_TRUE(tool.WaitFor("reload posted"));
  std::this_thread::sleep_for(100ms);  // the monitor waits for the mutex by now
  EXPECT_TRUE(run_.EndMonitor(20s)) << "the monitor did not end while the mutex was held";
  mutex->Release();
}

TEST_F(BrennicE2eTest, AFloodOfActivationsOpensOneBoxAndAnEndSignalStillEndsTheMonitorWithin3s) {
  // The icon on a session bus of the test's own, the tool missing: each activation would say
  // so in a box.
  bustest::PrivateSessionBus bus;
  if (!bus.Running()) GTEST_SKIP() << bus.Why();
  bustest::WatcherStandIn watcher(nullptr);
  ASSERT_TRUE(watcher.Start());
  std::filesystem::remove(run_.Folder() / "app" / "Option");
  ASSERT_TRUE(run_.StartMonitor({}));
  ASSERT_TRUE(watcher.WaitUntil([&] { return !watcher.registered.empty(); })) << "the icon was not registered";
  const std::string item = watcher.registered[0].service;

  bustest::BusPeer host;
  constexpr int kActivations = 2000;
  int answered = 0;
  for (int i = 0; i < kActivations; ++i) {
    ASSERT_GE(sd_bus_call_method_async(
                  host.Bus(), nullptr, item.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                  [](sd_bus_message*, void* count, sd_bus_error*) {
                    ++*static_cast<int*>(count);
                    return 0;
                  },
                  &answered, "ii", 0, 0),
              0);
  }
  ASSERT_GE(sd_bus_flush(host.Bus()), 0);
  // Every activation is answered while the box is open; the box is the program's, named after it.
  EXPECT_TRUE(XServer::WaitFor([&] {
    host.Process();
    return answered == kActivations;
  }, 30s)) << answered << " of " << kActivations << " answered";
  EXPECT_EQ(run_.CountWindows("brennic"), 1);
  EXPECT_TRUE(run_.EndMonitor(3s)) << "the monitor did not end within 3 s of SIGTERM";
}

// A change made with brennicctl while the monitor runs is what the next press does, without a
// restart: a key combination on a button of the current profile, then a macro on it.
TEST_F(BrennicE2eTest, ASetChangesWhatTheNextPressDoes) {
  PeerOutput tool = run_.StartPeer("tool");
  PeerOutput target = run_.StartPeer("target");
  ASSERT_TRUE(run_.Activate("E2E Target"));
  ASSERT_TRUE(run_.StartMonitor({}));
  ASSERT_TRUE(tool.WaitFor("posted 1254 0 0", 40s)) << "no full read:\n" << tool.Text();

  struct Case {
    std::vector<std::string> set;
    std::vector<std::pair<bool, int>> keys;  // (down, virtual key) the target sees
  };
  constexpr int kCtrl = 0x11, kShift = 0x10;
  const Case cases[] = {
      {{"button", "1", "5", "key", "Ctrl+Shift+D"},
       {{true, kCtrl}, {true, kShift}, {true, 'D'}, {false, 'D'}, {false, kShift}, {false, kCtrl}}},
      {{"macro", "1", "5", "Hi", "down:Shift", "tap:H", "up:Shift", "wait:100", "tap:I"},
       {{true, kShift}, {true, 'H'}, {false, 'H'}, {false, kShift}, {true, 'I'}, {false, 'I'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set[0]);
    tool.Clear();
    std::vector<std::string> args{run_.Ctl(), "set"};
    args.insert(args.end(), c.set.begin(), c.set.end());
    std::string output;
    ASSERT_EQ(server_.Run(args, &output), 0) << output;
    ASSERT_TRUE(tool.WaitFor("posted 1256 0 0", 30s)) << tool.Text();
    target.Clear();
    ASSERT_EQ(run_.Sim({"press", "5"}), 0);
    ASSERT_EQ(run_.Sim({"release", "5"}), 0);
    ASSERT_TRUE(XServer::WaitFor([&] { return KeyLines(target.Text()).size() >= c.keys.size(); })) << target.Text();
    std::vector<std::pair<bool, int>> seen;
    for (const KeyLine& k : KeyLines(target.Text())) seen.emplace_back(k.down, k.vk);
    EXPECT_EQ(seen, c.keys) << target.Text();
  }
  // The mouse and the monitor's profile file hold the macro.
  const sim::FiveProfileState mouse = run_.MouseState();
  EXPECT_EQ(mouse.buttons[0][wire::five::buttons::Triple(4)], brennic::kFunctionMacro);
  brennic::ButtonRecord held{};
  brennic::DecodeMacro(mouse.macros[0][4], 0, 4, held);
  EXPECT_EQ(brennic::MacroName(held), "Hi");
  brennic::ProfileRecord file{};
  brennic::LoadProfile(sys::IniFile::Parse(run_.AppFile("config/Default0.gmp")), file);
  EXPECT_EQ(brennic::MacroStepWords(file.buttons[4]),
            (std::vector<std::string>{"down:Shift", "tap:H", "up:Shift", "wait:100", "tap:I"}));
}

// In a GNOME session the profile's pointer settings go to GSettings, here its keyfile backend
// in the run's configuration folder, whose file also holds another program's settings.
TEST_F(BrennicE2eTest, AtStartGnomesSettingsFileIsWrittenOnlyWhereAValueMustChangeAndNeverWhenUnreadable) {
  const std::filesystem::path file = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "glib-2.0/settings/keyfile";
  std::filesystem::create_directories(file.parent_path());
  const ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME"), backend("GSETTINGS_BACKEND", "keyfile");
  // The settings are applied while the window is made; the end signal is handled after that.
  auto startAndStop = [&] {
    ASSERT_TRUE(run_.StartMonitor({}));
    ASSERT_TRUE(run_.WaitForWindow(brennic::kMonitorWindowTitle));
    EXPECT_TRUE(run_.EndMonitor(10s));
  };
  auto inode = [&] {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const std::string others = "[org/gnome/desktop/interface]\nclock-format='12h'\n";

  // The first start writes what differs from GNOME's defaults; the next finds it all there.
  testing_files::WriteAll(file, others);
  startAndStop();
  const std::string written = testing_files::ReadAll(file);
  EXPECT_NE(written.find("clock-format='12h'"), std::string::npos) << written;
  const auto before = inode();
  startAndStop();
  EXPECT_EQ(inode(), before) << "rewritten at a start that changed nothing:\n" << testing_files::ReadAll(file);

  // A line before the first group: GLib cannot read the file, so nothing may be written
  // through it (GIO would write back its defaults and our keys alone).
  const std::string damaged = "stray line\n" + written;
  testing_files::WriteAll(file, damaged);
  startAndStop();
  EXPECT_EQ(testing_files::ReadAll(file), damaged);
}

TEST_F(BrennicE2eTest, ASecondMonitorStillFindsTheFirstAfterTheObjectsFolderWasRemoved) {
  ASSERT_TRUE(run_.StartMonitor({}));
  ASSERT_TRUE(run_.WaitForWindow(brennic::kMonitorWindowTitle));
  const std::filesystem::path objects = run_.Folder() / "runtime/platform-objects";
  ASSERT_TRUE(std::filesystem::exists(objects / brennic::kInstanceMutexName));
  std::filesystem::remove_all(objects);  // a cleaner, or a user by hand
  ASSERT_TRUE(XServer::WaitFor([&] { return std::filesystem::exists(objects / brennic::kInstanceMutexName); }, 5s));
  const pid_t second = server_.Start({run_.Program(), "1"});
  EXPECT_TRUE(run_.EndsWithin(second, 10s)) << "a second monitor runs beside the first";
  EXPECT_TRUE(XServer::WaitFor([&] { return run_.ToolOpenings() == 1; }));
  EXPECT_EQ(run_.CountWindows(brennic::kMonitorWindowTitle), 1);
}

}  // namespace

namespace brennic_e2e_ctl {

using brennic_e2e::MonitorRun;
using brennic_e2e::PeerOutput;
using namespace std::chrono_literals;
using xtest::XServer;

class BrennicctlTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!server_.Running()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(run_.Prepare([](sim::FiveProfileMouse&) {}));
    run_.Attach(server_);
  }
  // The mouse's accepted writes of the profile command, in order.
  std::vector<int> ProfileWrites() {
    std::vector<int> profiles;
    for (const auto& w : run_.MouseState().writeLog) {
      if (w.command == wire::five::kCmdProfile) profiles.push_back(w.arg1);
    }
    return profiles;
  }

  XServer server_;
  MonitorRun run_;
};

// With the monitor running the switch goes through it, the way the configuration tool's
// changes go; without it, through the bridge library; a bad number reaches nothing.
TEST_F(BrennicctlTest, ProfileReachesTheMouseThroughTheMonitorOrTheBridge) {
  PeerOutput tool = run_.StartPeer("tool");
  ASSERT_TRUE(run_.StartMonitor({}));
  ASSERT_TRUE(tool.WaitFor("posted 1254 0 0", 40s)) << "no full read:\n" << tool.Text();
  tool.Clear();
  const std::size_t before = ProfileWrites().size();
  std::string output;
  ASSERT_EQ(server_.Run({run_.Ctl(), "profile", "3"}, &output), 0) << output;
  EXPECT_EQ(output, "profile 3: sent to the monitor\n");
  ASSERT_TRUE(tool.WaitFor("posted 1256 0 0", 30s)) << tool.Text();  // the monitor's write job ended
  EXPECT_EQ(run_.MouseState().currentProfile, 2);
  EXPECT_EQ(ProfileWrites().size(), before + 1);

  for (const char* bad : {"0", "6", "x"}) {
    EXPECT_EQ(server_.Run({run_.Ctl(), "profile", bad}, &output), 2) << bad;
  }
  EXPECT_EQ(ProfileWrites().size(), before + 1);

  // A monitor that takes no messages (stopped here) has confirmed nothing since: neither show
  // nor a switch passes a request it has not taken off as what the mouse holds; once it runs
  // again, show says what it holds.
  auto shownProfile = [&](int status) {
    std::string json;
    EXPECT_EQ(server_.Run({run_.Ctl(), "show", "--json"}, &json), status) << json;
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    return doc.is_object() ? doc["currentProfile"].get<int>() : 0;
  };
  ASSERT_EQ(::kill(run_.MonitorPid(), SIGSTOP), 0);
  EXPECT_EQ(server_.Run({"sh", "-c", "exec \"$0\" profile 1 2>&1", run_.Ctl()}, &output), 1);
  EXPECT_THAT(output, ::testing::HasSubstr("does not answer"));
  EXPECT_EQ(shownProfile(1), 0);  // no document at all
  ASSERT_EQ(::kill(run_.MonitorPid(), SIGCONT), 0);
  EXPECT_EQ(shownProfile(0), 3);
  EXPECT_EQ(ProfileWrites().size(), before + 1);
  run_.StopMonitor();

  // Two at once without the monitor: one after the other under the settings mutex.
  const std::size_t alone = ProfileWrites().size();
  const pid_t first = server_.Start({"env", "-u", "DISPLAY", run_.Ctl(), "profile", "5"});
  ASSERT_EQ(server_.Run({"env", "-u", "DISPLAY", run_.Ctl(), "profile", "4"}, &output), 0) << output;
  ASSERT_TRUE(run_.EndsWithin(first, 10s));
  const std::vector<int> writes = ProfileWrites();
  ASSERT_EQ(writes.size(), alone + 2);
  EXPECT_EQ(run_.MouseState().currentProfile, writes.back());
}

// Profiles as files, with the monitor running: export, one key changed, import; show --json
// then differs in that field alone, and the mouse holds what the files say.
TEST_F(BrennicctlTest, ProfileFilesGoOutAndComeBackThroughTheMonitor) {
  PeerOutput tool = run_.StartPeer("tool");
  ASSERT_TRUE(run_.StartMonitor({}));
  ASSERT_TRUE(tool.WaitFor("posted 1254 0 0", 40s)) << "no full read:\n" << tool.Text();
  const std::string dir = (run_.Folder() / "exported").string();
  std::string output;
  ASSERT_EQ(server_.Run({run_.Ctl(), "export", dir + "/"}, &output), 0) << output;
  auto show = [&] {
    std::string json;
    EXPECT_EQ(server_.Run({run_.Ctl(), "show", "--json"}, &json), 0) << json;
    return nlohmann::json::parse(json, nullptr, false);
  };
  auto edit = [&](int profile, const std::string& key, const std::string& value) {
    const std::filesystem::path file = std::filesystem::path(dir) / "config" / ("Default" + std::to_string(profile) + ".gmp");
    std::ifstream in(file);
    std::string text, line;
    while (std::getline(in, line)) text += (line.rfind(key + "=", 0) == 0 ? key + "=" + value : line) + "\n";
    in.close();
    std::ofstream(file) << text;
  };
  struct Case {
    int profile;
    std::string key, value, pointer;
  };
  const Case cases[] = {
      {1, "PollingRate", "1", "/profiles/1/pollingRate"},
      {0, "CpiLevel_X2", "16", "/profiles/0/cpiLevels/2/x"},
      {3, "LightIntensity", "1", "/profiles/3/lightIntensity"},
  };
  std::ifstream schemaFile(BRENNICCTL_SCHEMA);
  const nlohmann::json schema = nlohmann::json::parse(schemaFile);
  EXPECT_EQ(schema["$id"], "brennicctl-settings-" + std::to_string(brennic::kBrennicJsonVersion));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const nlohmann::json before = show();
    EXPECT_THAT(testing_json::Check(schema, before), ::testing::IsEmpty()) << before.dump(2);
    edit(c.profile, c.key, c.value);
    tool.Clear();
    ASSERT_EQ(server_.Run({run_.Ctl(), "import", dir}, &output), 0) << output;
    ASSERT_TRUE(tool.WaitFor("posted 1256 0 0", 30s)) << tool.Text();
    std::set<std::string> changed;
    for (const auto& op : nlohmann::json::diff(before, show())) changed.insert(op["path"].get<std::string>());
    EXPECT_EQ(changed, std::set<std::string>{c.pointer});
  }

  // Refused before anything reaches the mouse.
  const std::size_t writes = run_.MouseState().writeLog.size();
  const std::string broken = (run_.Folder() / "broken").string();
  std::filesystem::copy(dir, broken, std::filesystem::copy_options::recursive);
  { std::ofstream(std::filesystem::path(broken) / "config" / "Default4.gmp") << "[Setting]\nProFileName=cut\n"; }
  const std::string binary = (run_.Folder() / "binary").string();
  std::filesystem::copy(dir, binary, std::filesystem::copy_options::recursive);
  { std::ofstream(std::filesystem::path(binary) / "config" / "Default2.gmp") << std::string("\x89PNG\0\0\x01", 8); }
  // A value out of its field's range refuses the folder whole.
  const std::string ranged = (run_.Folder() / "ranged").string();
  std::filesystem::copy(dir, ranged, std::filesystem::copy_options::recursive);
  {
    const std::filesystem::path file = std::filesystem::path(ranged) / "config" / "Default4.gmp";
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::size_t at = text.find("\nPollingRate=") + 1;
    text.replace(at, text.find('\n', at) - at, "PollingRate=4294967297");
    std::ofstream(file) << text;
  }
  const std::vector<std::string> refused[] = {
      {run_.Ctl(), "import", broken}, {run_.Ctl(), "import", binary}, {run_.Ctl(), "import", dir + "/none"},
      {run_.Ctl(), "import", ranged}, {run_.Ctl(), "show", "6"},      {run_.Ctl(), "frobnicate"},
      {run_.Ctl(), "diff", dir, broken}};
  for (const auto& args : refused) {
    EXPECT_EQ(server_.Run(args, &output), 2) << args[1] << " " << args.back();
  }
  server_.Run({"sh", "-c", "exec \"$0\" import \"$1\" 2>&1", run_.Ctl(), ranged}, &output);
  EXPECT_THAT(output, ::testing::HasSubstr("Default4.gmp: line "));
  EXPECT_THAT(output, ::testing::HasSubstr(": PollingRate=4294967297 is not 0..3\n"));
  EXPECT_EQ(run_.MouseState().writeLog.size(), writes);

  // Without the monitor, the mouse itself is read: it holds what the files say. What it does
  // not hold is read as the monitor's next start reads it: its files, and for the current
  // profile the desktop's pointer settings, which may differ from what was exported.
  run_.StopMonitor();
  server_.Run({"sh", "-c", "exec env -u DISPLAY \"$0\" diff \"$1\" device 2>&1", run_.Ctl(), dir}, &output);
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_THAT(line, ::testing::MatchesRegex("[-+] profile 1 (Acceleration|AccelerationFlag|MouseSpeed|DbleClickSpeed|"
                                              "ScrollWheelSpeed|ScrollWheelFlag)=.*"));
  }
}


// One line of every set form, all for profile 2, and what the mouse and the monitor's profile
// file of that profile hold after it.
namespace five = wire::five;
struct SetForm {
  std::string words;
  std::function<void(const sim::FiveProfileState&)> mouse;  // none: the mouse keeps nothing of it
  std::function<void(const brennic::ProfileRecord&)> file;
  std::string key, value;  // a key of the file that LoadProfile reads under another name
};
std::array<std::uint8_t, 3> Triple(const sim::FiveProfileState& s, int button) {
  const std::size_t at = five::buttons::Triple(button);
  return {s.buttons[1][at], s.buttons[1][at + 1], s.buttons[1][at + 2]};
}
std::uint8_t Perf(const sim::FiveProfileState& s, std::size_t byte) { return s.performance[1][byte]; }
const std::vector<SetForm>& SetForms() {
  using brennic::ProfileRecord;
  using sim::FiveProfileState;
  using Bytes = std::array<std::uint8_t, 3>;
  static const std::vector<SetForm> forms = {
      {"button 2 5 key Ctrl+Shift+D", [](const FiveProfileState& s) { EXPECT_EQ(Triple(s, 4), (Bytes{5, 0x06, 0x07})); },
       [](const ProfileRecord& f) {
         EXPECT_EQ(f.buttons[4].type, 5);
         EXPECT_EQ(f.buttons[4].events[0].key, 0x07);
         EXPECT_EQ(f.buttons[4].events[0].state, 0x06);
       }},
      // The edit shortcuts reach the mouse as Ctrl and their key.
      {"button 2 6 copy", [](const FiveProfileState& s) { EXPECT_EQ(Triple(s, 5), (Bytes{5, 1, 6})); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.buttons[5].type, 54); }},
      {"button 2 7 mouse 13", [](const FiveProfileState& s) { EXPECT_EQ(Triple(s, 6), (Bytes{13, 0, 0})); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.buttons[6].type, 13); }},
      {"button 2 8 program /usr/bin/true", [](const FiveProfileState& s) { EXPECT_EQ(Triple(s, 7), (Bytes{17, 0, 0})); },
       [](const ProfileRecord& f) {
         EXPECT_EQ(f.buttons[7].type, 17);
         EXPECT_EQ(brennic::FieldText(f.buttons[7].program), "/usr/bin/true");
       }},
      {"macro 2 9 Burst tap:A wait:7000 tap:mouse-left",
       [](const FiveProfileState& s) {
         EXPECT_EQ(Triple(s, 8), (Bytes{16, 0, 0}));
         brennic::ButtonRecord r{};
         brennic::DecodeMacro(s.macros[1][8], 1, 8, r);
         EXPECT_EQ(brennic::MacroName(r), "Burst");
         EXPECT_EQ(brennic::MacroStepWords(r), (std::vector<std::string>{"tap:A", "wait:7000", "tap:mouse-left"}));
       },
       [](const ProfileRecord& f) {
         EXPECT_EQ(f.buttons[8].type, 16);
         EXPECT_EQ(brennic::MacroStepWords(f.buttons[8]),
                   (std::vector<std::string>{"tap:A", "wait:7000", "tap:mouse-left"}));
       }},
      {"name 2 Racing", {}, [](const ProfileRecord& f) { EXPECT_EQ(brennic::FieldText(f.ProFileName), "Racing"); }},
      {"game 2 \"/opt/racer/bin/racer game\"", {},
       [](const ProfileRecord& f) { EXPECT_EQ(brennic::FieldText(f.GameFile), "/opt/racer/bin/racer game"); }},
      {"cpi 2 3 16", [](const FiveProfileState& s) { EXPECT_EQ(Perf(s, five::perf::kLevelsX + 2), 16 * 12 / 10 * 4); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.CpiLevel_X[2], 16); }},
      {"cpi-on 2 5 on", [](const FiveProfileState& s) { EXPECT_EQ(Perf(s, five::perf::kLevelFlags), 0x1F); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.dpiStepFlag[4], 1); }},
      {"cpi-current 2 3", [](const FiveProfileState& s) { EXPECT_EQ(Perf(s, five::perf::kCpiStep), 2); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.CpiStep, 2); }},
      {"indicator 2 1 7", [](const FiveProfileState& s) { EXPECT_EQ(Perf(s, five::perf::kIndicators), 7); }, {},
       "dpiIndicator0", "7"},
      {"indication-type 2 2", [](const FiveProfileState& s) { EXPECT_EQ(Perf(s, five::perf::kIndicationType), 2); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.DpiIndicationType, 2); }},
      {"sensitivity 2 12 8",
       [](const FiveProfileState& s) {
         EXPECT_EQ(Perf(s, five::perf::kSensitivityX), 12);
         EXPECT_EQ(Perf(s, five::perf::kSensitivityY), 8);
       },
       [](const ProfileRecord& f) { EXPECT_EQ(f.Sensitivity_Y, 8); }},
      {"rate 2 1", [](const FiveProfileState& s) { EXPECT_EQ(Perf(s, five::perf::kPollingRate), 1); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.PollingRate, 1); }},
      {"light 2 off", [](const FiveProfileState& s) { EXPECT_EQ(Perf(s, five::perf::kLightOn), 0); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.LightIntensity, 3); }},
      {"breath 2 2", [](const FiveProfileState& s) { EXPECT_EQ(Perf(s, five::perf::kBreathSpeedBit), 4); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.BreathSpeed, 2); }},
      {"color 2 4", [](const FiveProfileState& s) { EXPECT_EQ(Perf(s, five::perf::kColorOption), 5); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.ColorOptions1, 4); }},
      {"color1-type 2 3", [](const FiveProfileState& s) { EXPECT_EQ(Perf(s, five::perf::kColor1Type), 3); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.Color1Type, 3); }},
      {"color2-type 2 2", [](const FiveProfileState& s) { EXPECT_EQ(Perf(s, five::perf::kColor2Type), 2); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.Color2Type, 2); }},
      {"button-config 2 1",
       [](const FiveProfileState& s) { EXPECT_EQ(Perf(s, five::perf::kButtonConfiguration), 1); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.BtnConfiguration, 1); }},
      {"swap 2 on", [](const FiveProfileState& s) { EXPECT_EQ(Perf(s, five::perf::kOrientation), 1); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.Orientation, 1); }},
      // The mouse takes the report setting of its current profile: profile 2 becomes current.
      {"profile 2", [](const FiveProfileState& s) { EXPECT_EQ(s.currentProfile, 1); }, {}},
      {"otg-speed 2 30", [](const FiveProfileState& s) { EXPECT_EQ(s.otgSpeed[1], 30); },
       [](const ProfileRecord& f) { EXPECT_EQ(f.OTGSpeed, 30); }},
      {"pointer-speed 2 15", {}, [](const ProfileRecord& f) { EXPECT_EQ(f.MouseSpeed, 15); }},
      {"acceleration 2 12", {}, [](const ProfileRecord& f) { EXPECT_EQ(f.Acceleration, 12); }},
      {"double-click 2 400", {}, [](const ProfileRecord& f) { EXPECT_EQ(f.DbleClickSpeed, 400); }},
      {"wheel 2 page", {}, [](const ProfileRecord& f) { EXPECT_EQ(f.ScrollWheelFlag, 1); }},
      {"tilt 2 6", {}, [](const ProfileRecord& f) { EXPECT_EQ(f.TiltSpeed, 6); }},
      {"media 2 1", {}, [](const ProfileRecord& f) { EXPECT_EQ(f.MediaOption, 1); }},
  };
  return forms;
}

// Every form in one set, as a user types it (each word one argument).
std::vector<std::string> SetArguments(const std::string& ctl) {
  std::vector<std::string> args{ctl, "set"};
  for (const SetForm& form : SetForms()) {
    auto words = brennic::SplitSettingLine(form.words);
    args.insert(args.end(), words.value->begin(), words.value->end());
  }
  return args;
}

// The mouse's accepted writes of reports that carry settings, as (command, first argument).
std::vector<sim::FiveProfileState::WriteRecord> SettingWrites(const sim::FiveProfileState& s, std::size_t from) {
  std::vector<sim::FiveProfileState::WriteRecord> writes;
  for (std::size_t i = from; i < s.writeLog.size(); ++i) {
    const auto& w = s.writeLog[i];
    if (w.command >= five::kCmdProfile && w.command <= five::kCmdMacro) writes.push_back(w);
  }
  return writes;
}

class BrennicctlSetTest : public BrennicctlTest {
protected:
  void CheckForms() {
    const sim::FiveProfileState state = run_.MouseState();
    const sys::IniFile ini = sys::IniFile::Parse(run_.AppFile("config/Default1.gmp"));
    brennic::ProfileRecord file{};
    brennic::LoadProfile(ini, file);
    for (const SetForm& form : SetForms()) {
      SCOPED_TRACE(form.words);
      if (form.mouse) form.mouse(state);
      if (form.file) form.file(file);
      if (!form.key.empty()) EXPECT_EQ(ini.Get(brennic::kSettingSection, form.key), form.value);
    }
    EXPECT_EQ(run_.Ini("Setting", "CurrentProfile"), "1");
  }
  // Exactly one report per kind of change: the profile, profile 2's performance and buttons,
  // the report setting and the one macro.
  void CheckWrites(std::size_t from) {
    using W = sim::FiveProfileState::WriteRecord;
    EXPECT_EQ(SettingWrites(run_.MouseState(), from),
              (std::vector<W>{{five::kCmdProfile, 1, 0}, {five::kCmdPerformance, 1, 0}, {five::kCmdButtons, 1, 0},
                              {five::kCmdOtgSpeed, 30, 0}, {five::kCmdMacro, 1, 8}}));
  }
  // What a refused command must leave as it was.
  std::string Snapshot() {
    std::string all = run_.AppFile("config.ini");
    for (int p = 0; p < 5; ++p) all += run_.AppFile("config/Default" + std::to_string(p) + ".gmp");
    return all;
  }
  std::string StateFile() {
    std::ifstream in(run_.StatePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// Bad input of every kind: refused with status 2 and what is allowed, before anything reaches
// the mouse, the shared block or the files.
const std::vector<std::pair<std::vector<std::string>, std::string>>& BadSets() {
  static const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"set", "button", "2", "16", "left"}, "BUTTON is 1..15, not '16'"},
      {{"set", "button", "2", "5", "key", "Ctrl+Hyper"}, "unknown key combination 'Ctrl+Hyper'"},
      {{"set", "button", "2", "5", "mouse", "16"}, "write it as macro"},
      {{"set", "macro", "2", "9", "M", "down:A"}, "the macro leaves A down"},
      {{"set", "macro", "2", "9", "M", "tap:A", "wait:30", "tap:B"}, "in steps of 50"},
      {{"set", "cpi", "2", "3", "42"}, "N is 1..41, not '42'"},
      {{"set", "rate", "2", "4"}, "N is 0..3, not '4'"},
      {{"set", "name", "2", std::string(250, 'x')}, "at most 249 bytes"},
      {{"set", "game", "2", "a\x1b[2Jb"}, "control character"},
      {{"set", "profile", "6"}, "profile takes 1..5"},
      {{"set", "rate", "2", "1", "colour", "2", "1"}, "unknown setting 'colour'"},  // the good one goes neither
      {{"set"}, "set needs a setting"},
  };
  return bad;
}

TEST_F(BrennicctlSetTest, EverySetFormReachesTheMouseAndTheFilesThroughTheMonitor) {
  PeerOutput tool = run_.StartPeer("tool");
  ASSERT_TRUE(run_.StartMonitor({}));
  ASSERT_TRUE(tool.WaitFor("posted 1254 0 0", 40s)) << "no full read:\n" << tool.Text();
  tool.Clear();

  // Refused before anything is written: the mouse, the files and the shared block stay byte
  // for byte.
  const std::string state = StateFile(), files = Snapshot();
  brennic::SettingsBlock shared{};
  {
    bool existed = false;
    auto mapping = sys::SharedMapping::Create(brennic::kSharedSettingsName, sizeof shared, &existed, nullptr);
    ASSERT_TRUE(mapping && mapping->Read({reinterpret_cast<std::uint8_t*>(&shared), sizeof shared}));
  }
  for (const auto& [words, says] : BadSets()) {
    std::vector<std::string> args{"sh", "-c", "exec \"$0\" \"$@\" 2>&1", run_.Ctl()};
    args.insert(args.end(), words.begin(), words.end());
    std::string output;
    EXPECT_EQ(server_.Run(args, &output), 2) << words.back();
    EXPECT_THAT(output, ::testing::HasSubstr(says));
  }
  EXPECT_EQ(StateFile(), state);
  EXPECT_EQ(Snapshot(), files);
  {
    brennic::SettingsBlock now{};
    bool existed = false;
    auto mapping = sys::SharedMapping::Create(brennic::kSharedSettingsName, sizeof now, &existed, nullptr);
    ASSERT_TRUE(mapping && mapping->Read({reinterpret_cast<std::uint8_t*>(&now), sizeof now}));
    EXPECT_EQ(std::memcmp(&now, &shared, sizeof now), 0);
  }
  EXPECT_EQ(tool.Text().find("posted 1256"), std::string::npos);

  const std::size_t from = run_.MouseState().writeLog.size();
  std::string output;
  ASSERT_EQ(server_.Run(SetArguments(run_.Ctl()), &output), 0) << output;
  EXPECT_EQ(output, "set: sent to the monitor\n");
  ASSERT_TRUE(tool.WaitFor("posted 1256 0 0", 40s)) << tool.Text();
  CheckWrites(from);
  CheckForms();
  // The flags of exactly what changed stay in the shared block.
  bool existed = false;
  auto mapping = sys::SharedMapping::Create(brennic::kSharedSettingsName, sizeof shared, &existed, nullptr);
  ASSERT_TRUE(mapping && mapping->Read({reinterpret_cast<std::uint8_t*>(&shared), sizeof shared}));
  for (int i = 0; i < 75; ++i) {
    EXPECT_EQ(shared.buttonChanged[i], (i >= 15 + 4 && i <= 15 + 8) ? 1u : 0u) << "button flag " << i;
  }
  for (int p = 0; p < 5; ++p) {
    EXPECT_EQ(shared.performanceChanged[p], p == 1 ? 1u : 0u) << p;
    EXPECT_EQ(shared.reportChanged[p], p == 1 ? 1u : 0u) << p;
  }
  EXPECT_EQ(shared.currentProfileChanged, 1u);
  // The same settings again change nothing and send nothing.
  const std::size_t again = run_.MouseState().writeLog.size();
  ASSERT_EQ(server_.Run(SetArguments(run_.Ctl()), &output), 0) << output;
  EXPECT_EQ(output, "set: nothing to change\n");
  EXPECT_EQ(run_.MouseState().writeLog.size(), again);
}

TEST_F(BrennicctlSetTest, EverySetFormReachesTheMouseAndTheFilesThroughTheBridge) {
  // The monitor starts once to make its files, as a user's first run does, then ends.
  PeerOutput tool = run_.StartPeer("tool");
  ASSERT_TRUE(run_.StartMonitor({}));
  ASSERT_TRUE(tool.WaitFor("posted 1254 0 0", 40s)) << "no full read:\n" << tool.Text();
  run_.StopMonitor();

  const std::string state = StateFile(), files = Snapshot();
  for (const auto& [words, says] : BadSets()) {
    std::vector<std::string> args{"env", "-u", "DISPLAY", run_.Ctl()};
    args.insert(args.end(), words.begin(), words.end());
    EXPECT_EQ(server_.Run(args), 2) << words.back();
  }
  EXPECT_EQ(StateFile(), state);
  EXPECT_EQ(Snapshot(), files);

  const std::size_t from = run_.MouseState().writeLog.size();
  std::vector<std::string> args{"env", "-u", "DISPLAY"};
  const std::vector<std::string> set = SetArguments(run_.Ctl());
  args.insert(args.end(), set.begin(), set.end());
  std::string output;
  ASSERT_EQ(server_.Run(args, &output), 0) << output;
  EXPECT_EQ(output, "set: written\n");
  CheckWrites(from);
  CheckForms();
  // The pointer settings of the profile that is now current are where the monitor's next
  // start reads them.
  EXPECT_EQ(run_.Registry("Control Panel\\Mouse", "MouseSensitivity"), "15");
  EXPECT_EQ(run_.Registry("Control Panel\\Desktop", "WheelScrollLines"), "-1");
}

// brennicctl and the configuration tool change the shared block at the same moment: each holds
// the settings mutex from its read to its write, so both changes land, one after the other.
TEST_F(BrennicctlTest, ASetAndTheToolsChangeAtTheSameMomentBothLand) {
  PeerOutput tool = run_.StartPeer("tool");
  ASSERT_TRUE(run_.StartMonitor({}));
  ASSERT_TRUE(tool.WaitFor("posted 1254 0 0", 40s)) << "no full read:\n" << tool.Text();
  tool.Clear();
  // brennicctl waits behind the mutex, held here; the tool's change comes the moment it is
  // released, while brennicctl reads, changes and writes: the tool must wait for its write.
  bool existed = false;
  auto mutex = sys::NamedMutex::Create(brennic::kSettingsMutexName, &existed, nullptr);
  ASSERT_TRUE(mutex && mutex->Wait() == sys::NamedMutex::WaitResult::kAcquired);
  const pid_t ctl = server_.Start({run_.Ctl(), "set", "cpi", "1", "2", "16", "button", "1", "7", "key", "F5"});
  std::this_thread::sleep_for(500ms);  // waiting by now
  ASSERT_TRUE(mutex->Release());
  ASSERT_TRUE(run_.Signal(tool, SIGUSR1));  // the tool: button 6 of profile 1 to Shift+C
  ASSERT_TRUE(run_.EndsWithin(ctl, 30s));
  ASSERT_TRUE(tool.WaitFor("applied"));
  ASSERT_TRUE(XServer::WaitFor(
      [&] {
        const std::string t = tool.Text();
        std::size_t n = 0;
        for (std::size_t at = t.find("posted 1256"); at != std::string::npos; at = t.find("posted 1256", at + 1)) ++n;
        return n >= 2;
      },
      60s))
      << tool.Text();
  const sim::FiveProfileState mouse = run_.MouseState();
  const auto triple = [&](int button) {
    const std::size_t at = wire::five::buttons::Triple(button);
    return std::vector<int>{mouse.buttons[0][at], mouse.buttons[0][at + 1], mouse.buttons[0][at + 2]};
  };
  EXPECT_EQ(triple(5), (std::vector<int>{5, 2, 6}));     // the tool's
  EXPECT_EQ(triple(6), (std::vector<int>{5, 0, 0x3E}));  // brennicctl's
  EXPECT_EQ(mouse.performance[0][wire::five::perf::kLevelsX + 1], 16 * 4);
}

// A settings file, with the monitor running: export, one line changed, import; show --json
// then differs in that setting alone, for one setting of every kind.
TEST_F(BrennicctlTest, ASettingsFileGoesOutAndComesBackOneSettingOfEveryKind) {
  PeerOutput tool = run_.StartPeer("tool");
  ASSERT_TRUE(run_.StartMonitor({}));
  ASSERT_TRUE(tool.WaitFor("posted 1254 0 0", 40s)) << "no full read:\n" << tool.Text();
  const std::string file = (run_.Folder() / "mouse.txt").string();
  std::string output;
  ASSERT_EQ(server_.Run({run_.Ctl(), "export", file}, &output), 0) << output;
  EXPECT_EQ(output, "exported to " + file + "\n");
  const auto show = [&] {
    std::string json;
    EXPECT_EQ(server_.Run({run_.Ctl(), "show", "--json"}, &json), 0) << json;
    return nlohmann::json::parse(json, nullptr, false);
  };
  struct Case {
    std::string key;   // the line's words before its value
    std::string line;  // its new text
    std::string json;  // where show --json changes (everything below it)
  };
  const Case cases[] = {
      {"rate 2", "rate 2 0", "/profiles/1/pollingRate"},
      {"cpi 1 3", "cpi 1 3 20", "/profiles/0/cpiLevels/2/x"},
      {"cpi-on 1 5", "cpi-on 1 5 off", "/profiles/0/cpiLevels/4/on"},
      {"light 4", "light 4 off", "/profiles/3/lightIntensity"},
      {"color 1", "color 1 3", "/profiles/0/color"},
      {"name 3", "name 3 \"Two words\"", "/profiles/2/name"},
      {"game 1", "game 1 /usr/games/racer", "/profiles/0/game"},
      {"button 2 5", "button 2 5 key Alt+Tab", "/profiles/1/buttons/4/"},
      {"button 1 15", "macro 1 15 New down:B wait:50 up:B", "/profiles/0/buttons/14/"},
      {"button 3 2", "button 3 2 save", "/profiles/2/buttons/1/"},
      {"pointer-speed 5", "pointer-speed 5 3", "/profiles/4/pointer/speed"},
      {"swap 3", "swap 3 on", "/profiles/2/pointer/buttonsSwapped"},
      {"wheel 2", "wheel 2 page", "/profiles/1/pointer/wheelPage"},
      {"profile", "profile 4", "/currentProfile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::ifstream in(file);
    std::string text, line;
    int replaced = 0;
    while (std::getline(in, line)) {
      // A button's line is a macro line while it holds one.
      const bool macro = c.key.rfind("button ", 0) == 0 && line.rfind("macro " + c.key.substr(7) + " ", 0) == 0;
      const bool hit = line.rfind(c.key + " ", 0) == 0 || macro;
      replaced += hit;
      text += (hit ? c.line : line) + "\n";
    }
    in.close();
    ASSERT_EQ(replaced, 1) << text;
    std::ofstream(file) << text;
    const nlohmann::json before = show();
    tool.Clear();
    ASSERT_EQ(server_.Run({run_.Ctl(), "import", file}, &output), 0) << output;
    EXPECT_EQ(output, "imported: sent to the monitor\n");
    ASSERT_TRUE(tool.WaitFor("posted 1256 0 0", 30s)) << tool.Text();
    const nlohmann::json diff = nlohmann::json::diff(before, show());
    EXPECT_FALSE(diff.empty());
    for (const auto& op : diff) EXPECT_EQ(op["path"].get<std::string>().rfind(c.json, 0), 0u) << op.dump();
  }
  // The file is what the mouse holds now; a line it refuses refuses it whole.
  EXPECT_EQ(server_.Run({"sh", "-c", "exec \"$0\" diff \"$1\" device 2>&1", run_.Ctl(), file}, &output), 0) << output;
  { std::ofstream(file, std::ios::app) << "cpi 1 3 99\n"; }
  const std::size_t writes = run_.MouseState().writeLog.size();
  server_.Run({"sh", "-c", "\"$0\" import \"$1\" 2>&1; echo status $?", run_.Ctl(), file}, &output);
  EXPECT_THAT(output, ::testing::HasSubstr(": cpi takes PROFILE LEVEL N: N is 1..41, not '99'\nstatus 2\n"));
  EXPECT_EQ(run_.MouseState().writeLog.size(), writes);
}

}  // namespace brennic_e2e_ctl
