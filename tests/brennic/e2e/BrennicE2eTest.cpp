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
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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
#include "tests/platform/sys/JsonSchemaCheck.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/NamedObject.h"
#include "platform/sys/RegistryStore.h"
#include "sim/FiveProfileMouse.h"
#include "tests/brennic/e2e/E2eSupport.h"
#include "tests/platform/dbus/BusTestSupport.h"
#include "tests/platform/x11/XServer.h"

namespace {

using brennic_e2e::MonitorRun;
using brennic_e2e::PeerOutput;
using namespace std::chrono_literals;
using xtest::XServer;

constexpr int kVkA = 'A';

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
  ASSERT_EQ(server_.Run({BRENNICCTL, "profile", "3"}, &output), 0) << output;
  EXPECT_EQ(output, "profile 3: sent to the monitor\n");
  ASSERT_TRUE(tool.WaitFor("posted 1256 0 0", 30s)) << tool.Text();  // the monitor's write job ended
  EXPECT_EQ(run_.MouseState().currentProfile, 2);
  EXPECT_EQ(ProfileWrites().size(), before + 1);

  for (const char* bad : {"0", "6", "x"}) {
    EXPECT_EQ(server_.Run({BRENNICCTL, "profile", bad}, &output), 2) << bad;
  }
  EXPECT_EQ(ProfileWrites().size(), before + 1);
  run_.StopMonitor();

  // Two at once without the monitor: one after the other under the settings mutex.
  const std::size_t alone = ProfileWrites().size();
  const pid_t first = server_.Start({"env", "-u", "DISPLAY", BRENNICCTL, "profile", "5"});
  ASSERT_EQ(server_.Run({"env", "-u", "DISPLAY", BRENNICCTL, "profile", "4"}, &output), 0) << output;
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
  ASSERT_EQ(server_.Run({BRENNICCTL, "export", dir}, &output), 0) << output;
  auto show = [&] {
    std::string json;
    EXPECT_EQ(server_.Run({BRENNICCTL, "show", "--json"}, &json), 0) << json;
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
    ASSERT_EQ(server_.Run({BRENNICCTL, "import", dir}, &output), 0) << output;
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
      {BRENNICCTL, "import", broken}, {BRENNICCTL, "import", binary}, {BRENNICCTL, "import", dir + "/none"},
      {BRENNICCTL, "import", ranged}, {BRENNICCTL, "show", "6"},      {BRENNICCTL, "frobnicate"},
      {BRENNICCTL, "diff", dir, broken}};
  for (const auto& args : refused) {
    EXPECT_EQ(server_.Run(args, &output), 2) << args[1] << " " << args.back();
  }
  server_.Run({"sh", "-c", "exec \"$0\" import \"$1\" 2>&1", BRENNICCTL, ranged}, &output);
  EXPECT_THAT(output, ::testing::HasSubstr("Default4.gmp: line "));
  EXPECT_THAT(output, ::testing::HasSubstr(": PollingRate=4294967297 is not 0..3\n"));
  EXPECT_EQ(run_.MouseState().writeLog.size(), writes);

  // Without the monitor, the mouse itself is read: it holds what the files say.
  run_.StopMonitor();
  EXPECT_EQ(server_.Run({"env", "-u", "DISPLAY", BRENNICCTL, "diff", dir, "device"}, &output), 0) << output;
}

}  // namespace brennic_e2e_ctl
