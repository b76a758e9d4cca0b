// The object the compositors call, on a private session bus: a stand-in compositor owns the
// compositor's name and reports windows; any other connection is refused and changes nothing;
// the compositor's leaving is said once and makes the answer unknown.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/focus/FrontReportObject.h"
#include "tests/platform/dbus/BusTestSupport.h"

namespace {

using focus::FrontReportObject;
using focus::FrontWindow;

constexpr const char* kMonitorName = "test.focus.Monitor";
constexpr const char* kCompositorName = "test.focus.Compositor";

bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class FrontReportObjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!bustest::PrivateSessionBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(bus_.Running()) << bus_.Why();
    compositor_ = std::make_unique<bustest::BusPeer>();
    ASSERT_GE(sd_bus_request_name(compositor_->Bus(), kCompositorName, 0), 0);
    std::string problem;
    ASSERT_TRUE(object_.Open(&problem)) << problem;
    ASSERT_TRUE(object_.Listen([this] { ++changes_; }, &problem)) << problem;
  }

  static bustest::BusPeer::Reply Report(bustest::BusPeer& from, const FrontWindow& w) {
    return from.Call(kMonitorName, FrontReportObject::kPath, FrontReportObject::kInterface, FrontReportObject::kMethod,
                     [&](sd_bus_message* m) {
                       return sd_bus_message_append(m, "ssii", w.appId.c_str(), w.title.c_str(), w.pid,
                                                    static_cast<std::int32_t>(w.xWindow));
                     });
  }

  bustest::PrivateSessionBus bus_;
  sys::TraceChannel trace_{"focus-test", nullptr};
  FrontReportObject object_{kMonitorName, kCompositorName, "the compositor", trace_};
  std::unique_ptr<bustest::BusPeer> compositor_;
  std::atomic<int> changes_{0};
};

TEST_F(FrontReportObjectTest, TheCompositorsReportsAreTakenAndNoOneElseIsHeard) {
  const FrontWindow game{.pid = 4242, .appId = "org.example.Game", .title = "Game", .xWindow = 0};
  EXPECT_EQ(Report(*compositor_, game).error, "");
  ASSERT_TRUE(Eventually([&] { return changes_ == 1; }));
  EXPECT_EQ(object_.Last().window, game);

  // Another program of the session, however it names the window, steers nothing.
  bustest::BusPeer forger;
  const FrontWindow forged{.pid = 1, .appId = "evil", .title = "Evil", .xWindow = 7};
  EXPECT_EQ(Report(forger, forged).error, "org.freedesktop.DBus.Error.AccessDenied");
  EXPECT_EQ(object_.Last().window, game);
  EXPECT_EQ(changes_, 1);

  // An X program whose process the compositor does not know, then nothing in front.
  const FrontWindow plain{.pid = 0, .appId = "xmessage", .title = "", .xWindow = 0x400030};
  EXPECT_EQ(Report(*compositor_, plain).error, "");
  ASSERT_TRUE(Eventually([&] { return changes_ == 2; }));
  EXPECT_EQ(object_.Last().window, plain);
  EXPECT_EQ(Report(*compositor_, FrontWindow{}).error, "");
  ASSERT_TRUE(Eventually([&] { return changes_ == 3; }));
  EXPECT_EQ(object_.Last().window, std::nullopt);
  EXPECT_EQ(object_.Last().unknown, "");
}

TEST_F(FrontReportObjectTest, TheCompositorsLeavingIsSaidOnceAndLeavesTheAnswerUnknown) {
  EXPECT_EQ(Report(*compositor_, {.pid = 4242, .appId = "game", .title = "", .xWindow = 0}).error, "");
  ASSERT_TRUE(Eventually([&] { return changes_ == 1; }));
  testing::internal::CaptureStderr();
  compositor_.reset();
  const bool lost = Eventually([&] { return !object_.Last().unknown.empty(); });
  EXPECT_EQ(object_.Last().window, std::nullopt);
  // A compositor that starts again (GNOME Shell does, our extension with it) is heard again,
  // and only it: the connection that owns the name now.
  bustest::BusPeer restarted;
  ASSERT_GE(sd_bus_request_name(restarted.Bus(), kCompositorName, 0), 0);
  ASSERT_TRUE(Eventually([&] { return changes_ == 3; }));
  const FrontWindow editor{.pid = 77, .appId = "editor", .title = "", .xWindow = 0};
  EXPECT_EQ(Report(restarted, editor).error, "");
  ASSERT_TRUE(Eventually([&] { return changes_ == 4; }));
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(lost);
  EXPECT_EQ(object_.Last().window, editor);
  const std::string line = "focus-test: the compositor has left the session bus: the program in front is no longer known";
  EXPECT_EQ(said.find(line), 0u) << said;
  EXPECT_EQ(said.find("focus-test:", 1), std::string::npos) << said;
}

}  // namespace
