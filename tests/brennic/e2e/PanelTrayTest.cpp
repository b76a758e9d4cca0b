// The monitor's icon in a real panel whose status tray hosts both kinds of tray icons
// (xfce4-panel with its systray plugin): on a private X server and a private session bus
// whose settings store (xfconfd) the bus starts for the panel, with a panel of one plugin.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/brennic/e2e/E2eSupport.h"
#include "tests/platform/dbus/BusTestSupport.h"
#include "tests/platform/x11/XServer.h"

namespace {

using brennic_e2e::MonitorRun;
using xtest::XServer;
using namespace std::chrono_literals;

// One panel at the top of the screen holding only the status tray.
constexpr const char* kPanelChannel = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

class PanelTrayTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!server_.Running()) GTEST_SKIP() << "Xvfb is not installed";
    if (!XServer::Installed("xfce4-panel")) GTEST_SKIP() << "xfce4-panel is not installed";
    if (!bustest::PrivateSessionBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(run_.Prepare(nullptr));
    // The settings store finds the panel's channel under the run's XDG_CONFIG_HOME.
    const std::filesystem::path channels =
        std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "xfce4" / "xfconf" / "xfce-perchannel-xml";
    std::filesystem::create_directories(channels);
    std::ofstream(channels / "xfce4-panel.xml") << kPanelChannel;
    bus_ = std::make_unique<bustest::PrivateSessionBus>(bustest::PrivateSessionBus::kInstalledServices);
    if (!bus_->Running()) GTEST_SKIP() << bus_->Why();
    run_.Attach(server_);
  }

  XServer server_;
  MonitorRun run_;
  std::unique_ptr<bustest::PrivateSessionBus> bus_;
};

TEST_F(PanelTrayTest, ThePanelsStatusTrayTakesTheMonitorsIconAndGivesItBackWhenItEnds) {
  bustest::BusPeer look;
  ASSERT_TRUE(look.Connected());
  const pid_t panel = server_.Start({"xfce4-panel", "--disable-wm-check", "--sm-client-disable"});
  ASSERT_GT(panel, 0);
  ASSERT_TRUE(XServer::WaitFor([&] { return !look.Owner("org.kde.StatusNotifierWatcher").empty(); }, 30s))
      << "the panel's status tray did not take the watcher's name";

  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(run_.StartMonitor({}));
  auto Registered = [&] { return look.ProcessesWithRegisteredItems().count(run_.MonitorPid()) > 0; };
  ASSERT_TRUE(XServer::WaitFor(Registered, 30s, nullptr, 20ms)) << "not registered";
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  RecordProperty("ms_from_start_to_registration", static_cast<int>(ms.count()));
  std::printf("from the monitor's start to its registration with the panel: %lld ms\n",
              static_cast<long long>(ms.count()));
  // Shown as an item, the icon is not docked in the panel's X tray as well.
  EXPECT_TRUE(run_.WaitForIcon(false, 1s));

  // The panel ends: with no watcher left, the icon docks in the X tray that is there.
  server_.Stop(panel);
  ASSERT_TRUE(XServer::WaitFor([&] { return look.Owner("org.kde.StatusNotifierWatcher").empty(); }, 10s))
      << "the panel's status tray kept the watcher's name";
  ASSERT_TRUE(server_.StartTray());
  EXPECT_TRUE(run_.WaitForIcon(true)) << "the icon did not dock in the X tray";

  // The panel started again: the icon leaves the X tray for the panel's status tray.
  ASSERT_GT(server_.Start({"xfce4-panel", "--disable-wm-check", "--sm-client-disable"}), 0);
  EXPECT_TRUE(run_.WaitForIcon(false, 30s)) << "the icon stayed in the X tray";
  EXPECT_TRUE(XServer::WaitFor(Registered, 30s, nullptr, 20ms)) << "not registered again";
}

}  // namespace
