// The configuration window on the real device paths, headless.
#include "platform/headless/HeadlessBackend.h"
#include "platform/hid/HidrawBackend.h"
#include "platform/ui/Desktop.h"
#include "quillon/app/DeviceEvents.h"
#include "quillon/app/QuillonDlg.h"
#include "quillon/ctl/SimFirmware.h"
#include "quillon/res/Dialogs.h"
#include "tests/devicebed/SimDevices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace devicebed {
namespace {

// Long enough for the window's first rescan (1.2 s of quiet) and the receiver's read.
constexpr const char* kRunMs = "5000";

TEST(WindowOnBed, ADeviceTheUserMayNotOpenIsSaidOnceOnStderr) {
  DeviceBed bed;
  sim::TxRxBackend sim(device::SimulatedFirmware(), sim::DefaultTxRxState(device::SimulatedFirmware().defaults));
  const std::string tx = bed.Add(WirelessMouseUsb(), std::make_shared<TxRxNode>(sim, true));
  bed.Add(WirelessReceiverUsb(), std::make_shared<TxRxNode>(sim, false));
  bed.DenyAccess(tx);
  const RunResult r = bed.Run({QUILLON, "--headless", std::string("--exit-after=") + kRunMs});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "quillon: no permission to open the device (open: Permission denied (" + tx +
                       ")); install packaging/70-quillon.rules into /etc/udev/rules.d and plug the device in "
                       "again\n");
}

// The window finds both devices on their nodes, reads them, and one Apply reaches the
// simulators through the hidraw ioctls, with the markers and the commit.
TEST(WindowOnBed, AnApplyReachesBothDevices) {
  DeviceBed bed;
  sim::TxRxBackend sim(device::SimulatedFirmware(), sim::DefaultTxRxState(device::SimulatedFirmware().defaults));
  bed.Add(WirelessMouseUsb(), std::make_shared<TxRxNode>(sim, true));
  bed.Add(WirelessReceiverUsb(), std::make_shared<TxRxNode>(sim, false));
  const std::string folder = ::testing::TempDir() + "window-on-bed";
  std::filesystem::create_directories(folder);
  const std::string script = folder + "/script.txt";
  std::ofstream(script) << "wait 6000\n"      // both devices found and read, with room for a busy machine
                           "click 555 437\n"  // "前进"
                           "move 550 621\n"   // "办公功能键"
                           "click 670 647\n"  // "复制"
                           "click 636 682\n"  // "应用"
                           "wait 6000\n"      // the write, the pause, then the message
                           "key Enter\n"      // "成功写入设备!" answered
                           "wait 300\n"
                           "quit\n";
  const RunResult r = bed.Run({QUILLON, "--headless", "--script=" + script}, {"XDG_CONFIG_HOME=" + folder});
  ASSERT_EQ(r.status, 0) << r.err;
  const sim::TxRxState devices = sim.State();
  EXPECT_EQ(devices.tx.words[20], 0x0201);
  EXPECT_EQ(devices.tx.words[21], 0x0600);
  EXPECT_EQ(devices.tx.words[10], 0x5A3C);
  EXPECT_EQ(devices.tx.plainCommits, 2);
  EXPECT_EQ(devices.rx.words[31], 0x5A4D);
}

// The window in this process, on the bed's nodes and udev events as the program runs it: the
// receiver unplugged and plugged again while the window runs, seen as a user sees it (the
// wireless link picture, the receiver's fields on the advanced page).
TEST(WindowOnBed, TheReceiverUnpluggedAndPluggedAgainWhileTheWindowRuns) {
  DeviceBed bed;
  sim::TxRxBackend sim(device::SimulatedFirmware(), sim::DefaultTxRxState(device::SimulatedFirmware().defaults));
  bed.Add(WirelessMouseUsb(), std::make_shared<TxRxNode>(sim, true));
  std::string rx = bed.Add(WirelessReceiverUsb(), std::make_shared<TxRxNode>(sim, false));

  ui::Desktop desktop(std::make_unique<headless::HeadlessBackend>());
  res::RegisterResources(desktop.Resources());
  hid::HidrawBackend hid;
  // The protocol's waits and the rescan's quiet time in real time; no polls.
  app::CQuillonDlg dlg(app::WatchSetup{hid, sys::RealClock(), nullptr, 0, 0, 0});
  dlg.placeAt = CPoint(0, 0);
  ASSERT_TRUE(dlg.Create(res::kMainDialogId, nullptr));
  app::NotificationTarget target;
  target.Set(dlg.m_hWnd);
  app::UdevDeviceEvents events;
  std::string error;
  ASSERT_TRUE(events.Start(target, &error)) << error;

  // A rescan waits 1.2 s of quiet and reads a device's words at the protocol's pace, on a
  // machine shared with other builds: a generous deadline, ended as soon as the state is seen.
  const auto until = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      desktop.PumpPending();
      if (dlg.WorkerIdle() && done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  const auto visible = [&](int id) { return dlg.Control(id).IsWindowVisible() != FALSE; };
  const auto receiverShown = [&] {
    const bool fields = (dlg.AdvancedPage().GetDlgItem(res::advanced::kProductEdit)->GetStyle() & WS_VISIBLE) != 0;
    return dlg.RxPresent() && visible(res::mainwnd::kWirelessGreen) && !visible(res::mainwnd::kWirelessGrey) && fields;
  };
  const auto receiverGone = [&] {
    const bool fields = (dlg.AdvancedPage().GetDlgItem(res::advanced::kProductEdit)->GetStyle() & WS_VISIBLE) != 0;
    return !dlg.RxPresent() && !visible(res::mainwnd::kWirelessGreen) && visible(res::mainwnd::kWirelessGrey) && !fields;
  };

  ASSERT_TRUE(until([&] { return dlg.TxPresent() && receiverShown(); }));
  bed.Unplug(rx);
  EXPECT_TRUE(until(receiverGone));
  EXPECT_TRUE(dlg.TxPresent()) << "the mouse stays";
  rx = bed.Replug(rx);
  EXPECT_TRUE(until(receiverShown));
  EXPECT_TRUE(dlg.TxPresent());

  events.Stop();
  target.Set(nullptr);
  dlg.Close(IDCANCEL);
  desktop.PumpPending();
}

}  // namespace
}  // namespace devicebed
