// The tray monitor's window with the real libhidlink.so on the device bed: the five-profile
// mouse found through libudev and read whole through the hidraw ioctls, a button press read
// from its node and injected, a profile the monitor chose written to the mouse, a truncated
// event report dropped, and the mouse's removal and arrival from udev events.
#include "brennic/common/MonitorMessages.h"
#include "brennic/device/HidLinkLibrary.h"
#include "tests/brennic/monitor/MonitorFixture.h"
#include "tests/devicebed/SimDevices.h"
#include "wire/FiveProfileEvents.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace devicebed {
namespace {

namespace five = wire::five;
using brennic_test::Post;
using namespace brennic;

// Reports go through umockdev's socket to this process and back, on a machine shared with
// other builds: waits are generous, and end as soon as what they wait for has happened.
constexpr int kDeadlineMs = 30000;
constexpr std::uint8_t kKeyA = 4;  // the usage of the A key
constexpr int kVkA = 'A';

// The bed and the library are made before the monitor's fixture and go after it.
struct BedAndLibrary {
  sim::TxRxBackend wireless{{}, {}};  // the maker's other mouse, beside the five-profile one
  DeviceBed bed;
  HidLinkLibrary library;
};

// The process's stderr into a file the test reads while the monitor runs (the library's
// trace lines).
class StderrFile {
public:
  StderrFile() : path_(::testing::TempDir() + "monitor-on-bed.err") {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~StderrFile() {
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    std::filesystem::remove(path_);
  }
  std::string Text() const {
    std::ifstream in(path_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

private:
  std::string path_;
  int saved_ = -1;
};

class MonitorOnBed : protected BedAndLibrary, public brennic_test::MonitorTest {
protected:
  MonitorOnBed() : MonitorTest(library) {}

  void SetUp() override {
    ::setenv("HIDLINK_BACKEND", "hidraw", 1);
    ::setenv("HIDLINK_TRACE", "1", 1);  // names each dropped input report
    bed.Add(WirelessMouseUsb(), std::make_shared<TxRxNode>(wireless, true));
    mouse_ = std::make_shared<FiveProfileNode>(Factory());
    node_ = bed.Add(FiveProfileUsb(), mouse_);
    ASSERT_TRUE(library.Load(std::filesystem::path(HIDLINK_LIBRARY).parent_path(), &CMonitorWnd::PostFromBridge))
        << library.Error();
  }
  void TearDown() override {
    Stop();
    library.Unload();
    ::unsetenv("HIDLINK_TRACE");
  }

  static sim::FiveProfileState Factory() {
    sim::FiveProfileState state = sim::FiveProfileState::Factory();
    state.currentProfile = 1;  // not the monitor's own start value: the read must bring it
    return state;
  }
  bool ReadReachedTool() {
    const std::vector<Post> posts = PostsTo(tool);
    return std::find(posts.begin(), posts.end(), Post{UM_CFG_DEVICE_READ, 0, 0}) != posts.end();
  }
  // The window timers' clock moves on until `done` holds: a timer started by a message the
  // library posted from its thread starts only once the window has taken that message.
  bool AdvanceUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (std::chrono::steady_clock::now() < deadline) {
      AdvanceTimers(500, 500);
      if (done()) return true;
    }
    return false;
  }
  std::vector<std::pair<int, bool>> KeyTrail() const {
    std::vector<std::pair<int, bool>> out;
    for (const auto& i : keys.Inputs()) {
      if (i.kind == input::InjectedInput::Kind::kKey) out.emplace_back(i.code, i.down);
    }
    return out;
  }

  std::shared_ptr<FiveProfileNode> mouse_;
  std::string node_;
};

TEST_F(MonitorOnBed, ReadsActsWritesAndFollowsRemovalAndArrival) {
  StderrFile err;
  bridge.present = false;  // the fake stays out of it; the waits are this test's own
  Start();
  ASSERT_TRUE(monitor->TrayIconShown());
  AdvanceTimers(200, 200);  // the first full read is due
  ASSERT_TRUE(PumpUntil([&] { return ReadReachedTool() && !monitor->State().jobBusy.load(); }, kDeadlineMs));
  EXPECT_EQ(monitor->Settings().currentProfile, 1);

  // Button 1 of the current profile strikes A. A truncated report before its press is dropped
  // with a trace line and acts on nothing.
  Reconfigure([](SettingsBlock& b) {
    ButtonRecord& button = b.profiles[1].buttons[0];
    button.type = kFunctionKey;
    button.eventCount = 1;
    button.events[0] = {kKeyA, 0, 0};
  });
  const five::EventReport press = five::EncodeEventReport(five::ButtonPress(1));
  bed.SendInput(node_, std::span(press).first(five::kEventReportLength - 1));
  ASSERT_TRUE(PumpUntil([&] { return err.Text().find("hidraw input dropped, shorter than an event report") !=
                                     std::string::npos; },
                        kDeadlineMs));
  bed.SendInput(node_, press);
  ASSERT_TRUE(PumpUntil([&] { return !KeyTrail().empty(); }, kDeadlineMs));
  bed.SendInput(node_, five::EncodeEventReport(five::ButtonRelease(1)));
  ASSERT_TRUE(PumpUntil([&] { return KeyTrail().size() == 2; }, kDeadlineMs));
  EXPECT_EQ(KeyTrail(), (std::vector<std::pair<int, bool>>{{kVkA, true}, {kVkA, false}}));

  // The program in the foreground chooses profile 3, which the monitor writes to the mouse.
  Reconfigure([](SettingsBlock& b) { SetFieldText(b.profiles[3].GameFile, "/opt/game/game"); });
  backend->SetForeground(backend->AddForeignWindow({"GameClass", "Game", {0, 0, 800, 600}, nullptr, WS_VISIBLE, 4242}));
  executables[4242] = "game";
  ASSERT_TRUE(AdvanceUntil([&] { return mouse_->State().currentProfile == 3; }));

  bed.Unplug(node_);
  ASSERT_TRUE(PumpUntil([&] { return monitor->State().deviceState.load() == kDeviceRemoved; }, kDeadlineMs));
  EXPECT_FALSE(monitor->TrayIconShown());
  ClearPosts();
  node_ = bed.Replug(node_);
  ASSERT_TRUE(AdvanceUntil([&] { return monitor->State().deviceState.load() == kDeviceConnected; }));
  EXPECT_TRUE(monitor->TrayIconShown());
  ASSERT_TRUE(PumpUntil([&] { return ReadReachedTool() && !monitor->State().jobBusy.load(); }, kDeadlineMs));
  EXPECT_EQ(monitor->Settings().currentProfile, 3);
}

}  // namespace
}  // namespace devicebed
